// The list box under the mouse and the keyboard: selecting, dragging rows, the play
// requests, the Delete key and the context menu.
#include "PlayListWindowFixture.h"

#include "platform/ui/Cursor.h"

#include <QTest>

using namespace pltest;

namespace {

class ListBoxInputTest : public PlayListWindowTest {
  protected:
    void Press(CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(Box(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void MoveHeld(CPoint at) { Mouse(Box(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void Release(CPoint at) {
        Mouse(Box(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    std::vector<int> Selected() { return Rows().GetSelItems(); }
    QWidget* BoxWidget() { return Box().GetSafeHwnd(); }
    bool ShowsDragCursor() {
        const QCursor c = BoxWidget()->cursor();
        const QCursor& drag = LoadCursorResource(IDCUR_DRAG)->cursor;
        return c.shape() == Qt::BitmapCursor && c.hotSpot() == drag.hotSpot() &&
               c.pixmap().toImage() == drag.pixmap().toImage();
    }
    // Selects `rows` by clicking the first and Ctrl-clicking the others.
    void SelectByClicks(const std::vector<int>& rows) {
        Click(Box(), RowPoint(rows.front()));
        for (size_t i = 1; i < rows.size(); ++i)
            Click(Box(), RowPoint(rows[i]), Qt::ControlModifier);
        ASSERT_EQ(Selected(), rows);
    }
};

TEST_F(ListBoxInputTest, RowsTwoAndThreeDraggedOneRowDown) {
    AddRows(6);
    Box().SetCurrentTrack(2);
    Click(Box(), RowPoint(2));
    Click(Box(), RowPoint(3), Qt::ShiftModifier);
    ASSERT_EQ(Selected(), (std::vector<int>{2, 3}));

    Press(RowPoint(2));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3})); // a press on a selected row keeps them
    MoveHeld(RowPoint(3)); // leaving the pressed row starts the drag, nothing moves yet
    EXPECT_EQ(Titles()[2], "t2");
    EXPECT_TRUE(ShowsDragCursor());
    MoveHeld(RowPoint(3, 40));
    EXPECT_TRUE(ShowsDragCursor());
    // The pointer is where the button goes up, and shows the arrow again at once.
    QCursor::setPos(BoxWidget()->mapToGlobal(QPoint(40, RowPoint(3).y)));
    Release(RowPoint(3, 40));

    EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t1", "t4", "t2", "t3", "t5"}));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
    ExpectInStep();
    // The current track went with its row, and the window heard where.
    EXPECT_EQ(Box().GetCurrentTrack(), 3);
    EXPECT_EQ(m_dlg->messages, (std::vector<std::pair<UINT, WPARAM>>{{WM_PLAYING_ITEM_MOVED, 3}}));
    EXPECT_EQ(m_rowsChanged, 1);
    EXPECT_FALSE(ShowsDragCursor());
}

TEST_F(ListBoxInputTest, DragsThatWouldPassTheEndsChangeNothing) {
    const std::vector<std::string> before = {"t0", "t1", "t2", "t3", "t4", "t5"};
    AddRows(6);
    struct Case {
        std::vector<int> selected;
        int pressed;
        std::vector<int> moves; // rows the pointer goes to while held
    } cases[] = {
        // The last dragged row would go past the end.
        {{4, 5}, 4, {5, 5}},
        // The first dragged row would go above row 0.
        {{1, 3}, 3, {2, 1}},
    };
    for (const Case& c : cases) {
        SelectByClicks(c.selected);
        Press(RowPoint(c.pressed));
        for (int row : c.moves)
            MoveHeld(RowPoint(row));
        // Beyond the bottom edge the nearest row is the last one shown: still refused.
        if (c.moves.back() == 5)
            MoveHeld(CPoint(30, Box().GetItemRect(5).bottom + 500));
        Release(RowPoint(c.moves.back()));
        EXPECT_EQ(Titles(), before);
        EXPECT_EQ(Selected(), c.selected);
        ExpectInStep();
    }
    EXPECT_EQ(m_rowsChanged, 0);
}

TEST_F(ListBoxInputTest, PressRulesOfTheRowsModelAndTheDesktopsSelection) {
    AddRows(6);
    // A press on a selected row changes nothing until the release, which leaves it alone
    // selected and makes it the focus row.
    SelectByClicks({1, 2, 4});
    Press(RowPoint(2));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 4}));
    Release(RowPoint(2));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(Box().GetCurSel(), 2);
    // Shift extends from the last click; moving with the button held does too.
    Click(Box(), RowPoint(4), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    Press(RowPoint(1));
    MoveHeld(RowPoint(3));
    Release(RowPoint(3));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Box().GetCurSel(), 3);
    // A press on row 0 starts from an empty selection, even with Ctrl.
    Click(Box(), RowPoint(0), Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    // A press below the last row leaves nothing selected.
    SelectByClicks({2, 3});
    Click(Box(), CPoint(30, Box().GetItemRect(5).bottom + 10));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ListBoxInputTest, KeysMoveTheFocusAndSelectionAsTheDesktopsListBoxDoes) {
    AddRows(60);
    Box().SetFocus();
    QWidget* w = BoxWidget();
    QTest::keyClick(w, Qt::Key_Down); // no focus row yet: the first row
    EXPECT_EQ(Box().GetCurSel(), 0);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Box().GetCurSel(), 2);
    QTest::keyClick(w, Qt::Key_Down, Qt::ControlModifier); // the focus moves alone
    EXPECT_EQ(Box().GetCurSel(), 3);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(Selected(), std::vector<int>{3});
    QTest::keyClick(w, Qt::Key_End);
    EXPECT_EQ(Selected(), std::vector<int>{59});
    EXPECT_EQ(Box().ItemFromPoint(CPoint(5, Box().GetItemRect(59).top)), 59); // shown
    QTest::keyClick(w, Qt::Key_PageUp);
    const int page = Box().GetCurSel();
    EXPECT_LT(page, 59);
    EXPECT_EQ(Box().GetTopIndex(), page);
    QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(int(Selected().size()), page + 1);
    EXPECT_EQ(Box().GetTopIndex(), 0);
}

TEST_F(ListBoxInputTest, DoubleClickSendsOnePlayRequestBeforeItsOwnHandling) {
    Mouse(Box(), QEvent::MouseButtonDblClick, CPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(m_main->plays, 1); // an empty list asks too
    AddRows(4);
    Click(Box(), RowPoint(1));
    m_main->plays = 0;
    Mouse(Box(), QEvent::MouseButtonDblClick, RowPoint(3), Qt::LeftButton, Qt::LeftButton);
    Release(RowPoint(3));
    PumpWaitingMessages();
    EXPECT_EQ(m_main->plays, 1);
    EXPECT_EQ(m_main->focusAtPlay, 1); // the focus row before the click's own handling
    EXPECT_EQ(Box().GetCurSel(), 3);
}

TEST_F(ListBoxInputTest, EnterPlaysTheFocusRowOnceAndTheMainWindowsEnterStaysOut) {
    AttachAccelerators(m_main.get(), LoadAccelerators(IDR_ACCEL_MAIN));
    Box().SetFocus();
    QTest::keyClick(BoxWidget(), Qt::Key_Return);
    EXPECT_EQ(m_main->plays, 0); // nothing to play
    AddRows(3);
    Click(Box(), RowPoint(2));
    QTest::keyClick(BoxWidget(), Qt::Key_Return);
    PumpWaitingMessages();
    EXPECT_EQ(m_main->plays, 1);
    EXPECT_EQ(m_main->focusAtPlay, 2);
    // Also from another control of the playlist window.
    CWnd* close = m_dlg->GetDlgItem(IDC_CLOSE);
    ASSERT_NE(close, nullptr);
    close->SetFocus();
    QTest::keyClick(close->GetSafeHwnd(), Qt::Key_Enter);
    PumpWaitingMessages();
    EXPECT_EQ(m_main->plays, 2);
    EXPECT_TRUE(m_main->commands.empty()); // table 177's Enter (Play) did not act
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    AttachAccelerators(m_main.get(), nullptr);
}

TEST_F(ListBoxInputTest, DeleteKeyRemovesTheSelectedRows) {
    AddRows(5);
    SelectByClicks({1, 3});
    QTest::keyClick(BoxWidget(), Qt::Key_Delete);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t2", "t4"}));
    ExpectInStep();
    EXPECT_EQ(m_rowsChanged, 1);
}

TEST_F(ListBoxInputTest, RowsScrollWhileDraggedPastTheTopEdge) {
    AddRows(60);
    Box().SetTopIndex(20);
    Click(Box(), RowPoint(25));
    Press(RowPoint(25));
    MoveHeld(RowPoint(24));
    MoveHeld(CPoint(30, -5));
    EXPECT_EQ(Titles()[20], "t25"); // to the top row shown at once
    QElapsedTimer clock;
    clock.start();
    while (Box().GetTopIndex() > 15 && clock.elapsed() < 3000)
        QTest::qWait(20);
    const int top = Box().GetTopIndex();
    EXPECT_LE(top, 15);
    Release(CPoint(30, -5));
    EXPECT_EQ(Titles()[size_t(Box().GetCurSel())], "t25");
    EXPECT_LE(Box().GetCurSel(), top + 1);
    ExpectInStep();
    EXPECT_EQ(m_rowsChanged, 1);
    const int after = Box().GetTopIndex();
    QTest::qWait(120);
    EXPECT_EQ(Box().GetTopIndex(), after); // released: the scrolling stops
}

// Commands the context menu delivers, by the keys that choose them.
class LoggingBox : public CPlayListBox {
  public:
    std::vector<UINT> commands;

  protected:
    BOOL OnCommand(WPARAM w, LPARAM) override {
        commands.push_back(LOWORD(w));
        return TRUE;
    }
};

using testsupport::OnNextPopup;

void ChooseByKeys(const std::string& keys, QPoint* at = nullptr) {
    OnNextPopup([keys, at](QMenu* m) {
        if (at)
            *at = m->pos();
        const char first = keys[0];
        Key(m, Qt::Key_A + (first - 'a'), Qt::NoModifier, QString(QChar(first)));
        if (keys.size() > 1)
            OnNextPopup(
                [keys](QMenu* sub) {
                    const char second = keys[1];
                    Key(sub, Qt::Key_A + (second - 'a'), Qt::NoModifier, QString(QChar(second)));
                },
                m);
    });
}

TEST_F(ListBoxInputTest, ContextMenuDeliversEachCommandToTheListBox) {
    LoggingBox box;
    ASSERT_TRUE(box.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP,
                           CRect(1, 23, 361, 342), m_dlg.get(), 2010));
    for (int i = 0; i < 3; ++i)
        box.AddTrack(m_dir / ("x" + std::to_string(i) + ".mp3"));
    box.Model().SetSel(1, true);
    const struct {
        const char* keys;
        UINT command;
    } items[] = {
        {"af", ID_ADD_FILES},  {"ap", ID_ADD_FOLDER}, {"ds", ID_DELETE_SELECTED},
        {"da", ID_DELETE_ALL}, {"lo", ID_OPEN_M3U},   {"ls", ID_SAVE_M3U},
        {"i", ID_FILE_INFO},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.keys);
        box.commands.clear();
        QPoint at;
        ChooseByKeys(item.keys, &at);
        Mouse(box, QEvent::MouseButtonPress, CPoint(40, 20), Qt::RightButton, Qt::RightButton);
        PumpWaitingMessages();
        EXPECT_EQ(box.commands, std::vector<UINT>{item.command});
        EXPECT_EQ(at, box.GetSafeHwnd()->mapToGlobal(QPoint(40, 20)));
        EXPECT_EQ(box.Model().GetSelItems(),
                  std::vector<int>{1}); // the right click selects nothing
    }
}

TEST_F(ListBoxInputTest, ContextMenuDeleteRemovesTheSelectedRows) {
    AddRows(4);
    SelectByClicks({1, 2});
    ChooseByKeys("ds");
    Mouse(Box(), QEvent::MouseButtonPress, RowPoint(3), Qt::RightButton, Qt::RightButton);
    PumpWaitingMessages();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t3"}));
    ExpectInStep();
    ChooseByKeys("da");
    Mouse(Box(), QEvent::MouseButtonPress, RowPoint(0), Qt::RightButton, Qt::RightButton);
    PumpWaitingMessages();
    EXPECT_EQ(Rows().GetCount(), 0);
    EXPECT_TRUE(g_arrPlayList.empty());
    EXPECT_EQ(m_rowsChanged, 2);
}

} // namespace
