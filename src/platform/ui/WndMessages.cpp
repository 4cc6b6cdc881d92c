/*
 * Runs a window's timers and routes its messages. Sent messages go straight to WindowProc; posted
 * ones travel as Qt events through m_sink and reach the same method later. WindowProc tries the
 * message map first, then the built-in handlers, then DefWindowProc. Timer ticks come in at
 * DeliverTimer, which re-arms the timer before it sends WM_TIMER. The quit flag is shared by all
 * windows and stays set until ClearQuitRequest.
 */
#include "platform/ui/Wnd.h"

#include "platform/ui/WndWidget.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

// Timers, the message map, sent and posted messages, and the quit message.

namespace {

bool g_quit = false;

// The platform's shortest timer interval.
constexpr UINT kMinTimerMs = 15;

} // namespace

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    if (!m_hWnd || !m_sink)
        return 0;
    // An id names at most one timer. Without this, setting an id again would leave the earlier Qt
    // timer running with no entry left to stop it.
    KillTimer(id);
    const UINT interval = std::max(elapseMs, kMinTimerMs);
    const int qtId = m_sink->startTimer(static_cast<int>(interval), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    Timer& t = m_timers[id];
    t.qtId = qtId;
    t.interval = interval;
    t.since.start();
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return FALSE;
    if (m_sink)
        m_sink->killTimer(it->second.qtId);
    m_timers.erase(it);
    return TRUE;
}

void CWnd::DeliverTimer(int qtTimerId) {
    for (auto& entry : m_timers) {
        Timer& t = entry.second;
        if (t.qtId != qtTimerId)
            continue;
        // Qt timers repeat, but each one here serves a single shot, so the next wait can be a
        // remainder or a full interval.
        m_sink->killTimer(qtTimerId);
        const qint64 due = static_cast<qint64>(t.interval) * 1000000;
        const qint64 elapsed = t.since.nsecsElapsed();
        if (elapsed < due) {
            // Early by the event loop's rounding: wait for the rest of the interval.
            const int rest = static_cast<int>((due - elapsed + 999999) / 1000000);
            t.qtId = m_sink->startTimer(std::max(1, rest), Qt::PreciseTimer);
            return;
        }
        // The next tick is a full interval from now, however late this one came.
        t.since.restart();
        t.qtId = m_sink->startTimer(static_cast<int>(t.interval), Qt::PreciseTimer);
        // Sent last, because the handler may kill or set this timer and so erase the entry;
        // neither t nor the loop may be used afterwards.
        SendMessage(WM_TIMER, entry.first, 0);
        return;
    }
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return WindowProc(msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_sink || !m_hWnd)
        return FALSE;
    QCoreApplication::postEvent(m_sink.get(), new PostedMessageEvent(msg, wParam, lParam));
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = m_messageMap.find(msg);
    if (it != m_messageMap.end())
        return it->second(wParam, lParam);
    switch (msg) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        break;
    }
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_NCLBUTTONDOWN && wParam == HTCAPTION)
        BeginMoveDrag();
    return 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    auto it = m_commandMap.find(LOWORD(wParam));
    if (it == m_commandMap.end())
        return FALSE;
    it->second();
    return TRUE;
}

void PumpWaitingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PostQuitMessage(int code) {
    g_quit = true;
    QCoreApplication::exit(code);
}

bool QuitRequested() {
    return g_quit;
}

void ClearQuitRequest() {
    if (!g_quit)
        return;
    g_quit = false;
    // Qt refuses every new event loop after QCoreApplication::exit until its own exec()
    // returns: one that ends at once lets loops run again.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Queued before exec() starts, which would otherwise have nothing to end it.
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}
