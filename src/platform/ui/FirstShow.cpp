#include "platform/ui/FirstShow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

// The latest a piece of work waits when no window shows (a start hidden in the tray).
constexpr int kLatestMs = 1000;

using Job = std::shared_ptr<std::function<void()>>;

// Runs `job` on the next loop turn after `ms`, unless `context` has gone or the job has run.
void RunLater(int ms, QObject* context, const Job& job) {
    QTimer::singleShot(ms, context, [job] {
        if (!*job)
            return;
        const std::function<void()> run = std::move(*job);
        *job = nullptr;
        run();
    });
}

// Watches the application's events until the first expose, then lets the waiting jobs go.
class FirstShowWatch : public QObject {
  public:
    static FirstShowWatch& Get() {
        static auto* watch = new FirstShowWatch;
        return *watch;
    }

    void Add(QObject* context, std::function<void()> work) {
        const Job job = std::make_shared<std::function<void()>>(std::move(work));
        if (m_shown) {
            RunLater(0, context, job);
            return;
        }
        if (m_waiting.empty())
            qApp->installEventFilter(this);
        m_waiting.push_back({QPointer<QObject>(context), job});
        RunLater(kLatestMs, context, job);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Expose && !m_shown) {
            m_shown = true;
            qApp->removeEventFilter(this);
            for (const Waiting& w : m_waiting)
                if (w.context)
                    RunLater(0, w.context, w.job);
            m_waiting.clear();
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    struct Waiting {
        QPointer<QObject> context;
        Job job;
    };
    bool m_shown = false;
    std::vector<Waiting> m_waiting;
};

} // namespace

void RunAfterFirstShow(QObject* context, std::function<void()> work) {
    if (context && work)
        FirstShowWatch::Get().Add(context, std::move(work));
}
