// The playlist window on the offscreen platform, owned by a stand-in main window that
// records the play requests it gets; real files in a temporary folder; the dialogs the
// commands open answered through their widget trees.
#pragma once

#include "../platform/GuiTest.h"
#include "TagBytes.h"
#include "TempFolder.h"

#include "platform/ui/Accel.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "playlist/Globals.h"
#include "playlist/PlayListDlg.h"
#include "playlist/ProcessState.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pltest {

// The main window as the playlist sees it: the owner that hears WM_PLAYLIST_PLAY.
class MainStub : public CWnd {
  public:
    MainStub() {
        MapMessage(WM_PLAYLIST_PLAY, &MainStub::OnPlay);
        Create(nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 362, 186), nullptr, 0);
    }
    int plays = 0;
    int focusAtPlay = -2; // the list box's focus row when the last request came
    CPlayListBox* box = nullptr;
    std::vector<UINT> commands;

  protected:
    LRESULT OnPlay(WPARAM, LPARAM) {
        ++plays;
        focusAtPlay = box ? box->GetCurSel() : -2;
        return 0;
    }
    BOOL OnCommand(WPARAM w, LPARAM) override {
        commands.push_back(LOWORD(w));
        return TRUE;
    }
};

// What a file holds: MPEG-1 Layer III at 128 kbit/s (417 bytes a frame, 38.3 frames a
// second) for about `seconds`, and an ID3v1 tag when given.
inline std::string Mp3Bytes(int seconds, const TagFields* tag = nullptr) {
    std::string audio = AudioBytes(size_t(seconds) * 16000);
    return tag ? audio + TagBytes(*tag) : audio;
}

inline QImage Grab(CWnd& wnd) {
    PumpWaitingMessages();
    return wnd.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
inline COLORREF Pixel(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

inline void Mouse(CWnd& wnd, QEvent::Type type, CPoint at, Qt::MouseButton button,
                  Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = wnd.GetSafeHwnd();
    const QPointF p(at.x + 0.5, at.y + 0.5);
    QMouseEvent e(type, p, w->mapToGlobal(p), button, held, mods);
    QApplication::sendEvent(w, &e);
}
inline void Click(CWnd& wnd, CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(wnd, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    Mouse(wnd, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
}
inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Waiting answers belong to one test: the next test's start forgets them.
inline int& AnswerGeneration() {
    static int generation = 0;
    return generation;
}

// Runs `step` on the next visible top-level widget of type T (named `name` when given)
// other than `skip`, retrying until one shows.
template <class T>
void OnNext(std::function<void(T*)> step, const char* name = nullptr, QWidget* skip = nullptr) {
    const int generation = AnswerGeneration();
    QTimer::singleShot(10, [step, name, skip, generation] {
        if (generation != AnswerGeneration())
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            if (t && t != skip && t->isVisible() && (!name || t->objectName() == name)) {
                step(t);
                return;
            }
        }
        OnNext<T>(step, name, skip);
    });
}

// Answers a file dialog by typing `text` into its name field and confirming; an empty
// text cancels it. `seen` receives the dialog first.
inline void AnswerFileDialog(const std::string& text, std::function<void(QFileDialog*)> seen = {},
                             const char* name = "CFileDialog") {
    OnNext<QFileDialog>(
        [text, seen](QFileDialog* d) {
            if (seen)
                seen(d);
            if (text.empty()) {
                d->reject();
                return;
            }
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(text));
            auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(box, nullptr);
            QPushButton* ok =
                box->button(d->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
            if (!ok)
                ok = qobject_cast<QPushButton*>(box->buttons().value(0));
            ASSERT_NE(ok, nullptr);
            ok->click();
        },
        name);
}

// Answers the next message box with `button`; its text goes to *text.
inline void AnswerMessageBox(std::string* text,
                             QMessageBox::StandardButton button = QMessageBox::Ok) {
    OnNext<QMessageBox>([text, button](QMessageBox* box) {
        if (text)
            *text = box->text().toStdString();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

// The playlist window, recording the messages that reach it.
class RecordingPlayListDlg : public CPlayListDlg {
  public:
    using CPlayListDlg::CPlayListDlg;
    std::vector<std::pair<UINT, WPARAM>> messages;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_PLAYING_ITEM_MOVED || msg == WM_NCLBUTTONDOWN)
            messages.emplace_back(msg, w);
        return CPlayListDlg::WindowProc(msg, w, l);
    }
};

class PlayListWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The file dialogs keep their history in the user's configuration: not ours.
        static testsupport::TempFolder config;
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path()));
        testsupport::GuiApp();
        ResetGlobals();
        m_main = std::make_unique<MainStub>();
        m_dlg = std::make_unique<RecordingPlayListDlg>(&m_shown);
        ASSERT_TRUE(m_dlg->Create(m_main.get()));
        m_dlg->GetSafeHwnd()->move(0, 196);
        m_main->box = &Box();
        Box().SetRowsChangedHandler([this] { ++m_rowsChanged; });
        PumpWaitingMessages();
    }
    void TearDown() override {
        ++AnswerGeneration();
        m_dlg.reset();
        m_main.reset();
        PumpWaitingMessages();
        ResetGlobals();
    }
    static void ResetGlobals() { ResetProcessState(); }

    CPlayListBox& Box() { return m_dlg->GetListBox(); }
    CPlayList& Rows() { return Box().Model(); }

    // The colours the main window gives the list.
    void MainWindowColours() {
        Box().SetItemTextColor(kText);
        Box().SetItemBkColor(kBack);
        Box().SetSelBkColor(kSelBack);
        Box().SetSelTextColor(RGB(0, 255, 0));
        Box().SetAltBkColor(RGB(0, 0, 0));
        Box().SetCurTextColor(kCurText);
    }
    // Files named `names` in the temporary folder, tagged with their own names as titles.
    std::vector<std::string> MakeTracks(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& n : names) {
            TagFields tag;
            tag.title = n;
            paths.push_back(m_dir / (n + ".mp3"));
            testsupport::WriteFile(paths.back(), Mp3Bytes(3, &tag));
        }
        return paths;
    }
    // n rows whose titles are "t0", "t1", ...
    std::vector<std::string> AddRows(int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back("t" + std::to_string(i));
        std::vector<std::string> paths = MakeTracks(names);
        for (const std::string& p : paths)
            Box().AddTrack(p);
        PumpUntilRead();
        return paths;
    }
    // Lets the windows run until every added file's title and length is in its row.
    void PumpUntilRead() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        PumpWaitingMessages();
        while (Box().IsReadingFields() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            PumpWaitingMessages();
        }
        ASSERT_FALSE(Box().IsReadingFields());
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> t;
        for (int i = 0; i < Rows().GetCount(); ++i)
            t.push_back(Rows().GetTrackTitle(i));
        return t;
    }
    void ExpectInStep() {
        ASSERT_EQ(g_arrPlayList.size(), size_t(Rows().GetCount()));
        for (int i = 0; i < Rows().GetCount(); ++i)
            EXPECT_EQ(g_arrPlayList[size_t(i)], Rows().GetTrackPath(i)) << "row " << i;
    }
    // The middle of row `row` (as shown now), at x.
    CPoint RowPoint(int row, int x = 30) {
        const CRect rc = Box().GetItemRect(row);
        return CPoint(x, (rc.top + rc.bottom) / 2);
    }

    static constexpr COLORREF kText = RGB(100, 100, 255);
    static constexpr COLORREF kBack = RGB(0, 0, 0);
    static constexpr COLORREF kSelBack = RGB(200, 0, 0);
    static constexpr COLORREF kCurText = RGB(255, 255, 255);

    testsupport::TempFolder m_dir;
    int m_shown = 1;
    int m_rowsChanged = 0;
    std::unique_ptr<MainStub> m_main;
    std::unique_ptr<RecordingPlayListDlg> m_dlg;
};

} // namespace pltest
