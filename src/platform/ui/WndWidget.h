// Inside the window layer: the Qt widget that stands for a CWnd and turns Qt events into
// its handlers, and the object that receives a window's posted messages and timer ticks.
// Nothing outside src/platform/ui includes this file.
#pragma once

#include "platform/ui/Wnd.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <unordered_map>

// Every widget that stands for a window, with its window object.
std::unordered_map<QWidget*, CWnd*>& WndRegistry();

// Qt key code -> virtual key (0 when the key has none).
UINT QtKeyToVk(int qtKey);

class PostedMessageEvent : public QEvent {
  public:
    static QEvent::Type EventType();
    PostedMessageEvent(UINT m, WPARAM w, LPARAM l) : QEvent(EventType()), msg(m), wp(w), lp(l) {}
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Receives the posted messages and timer events of one CWnd; deleted with the window, so
// Qt drops whatever is still queued for it.
class MessageSink : public QObject {
  public:
    explicit MessageSink(CWnd* owner) : m_owner(owner) {}
    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    // Removes the sink of a window that is going away; when that happens inside one of the
    // sink's own deliveries, the sink is deleted once the delivery has returned.
    static void Dispose(std::unique_ptr<MessageSink>& sink);

  private:
    CWnd* m_owner;
    int m_depth = 0;
};

class WndWidget : public QWidget {
  public:
    WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags);
    ~WndWidget() override;
    void Orphan() { m_owner = nullptr; }
    // Events of the layer's widgets being handled right now (all windows together).
    static int EventDepth() { return s_depth; }
    void StartManualDrag(const QPoint& globalPos);

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    CWnd* m_owner;
    static inline int s_depth = 0;
    bool m_manualDrag = false;
    QPoint m_dragOffset;
};
