// The menu kit driven from the keyboard, accelerators, tooltips, message boxes, cursors.
#include "GuiTest.h"

#include "platform/ui/Accel.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Tooltip.h"
#include "platform/ui/Wnd.h"
#include "res/ResourceIds.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Exercises menus, accelerators, tooltips, message boxes, cursors and icons through real Qt events
// on the offscreen platform. Calls that block, such as TrackPopupMenu and AfxMessageBox, run their
// own event loop, so a test queues its steps on a timer first and those steps read the open
// widget, then send the keys or click that close it. What the steps saw is copied into locals
// captured by reference and checked once the call has returned. Commands that reach the owner
// window collect in Owner, which separates a returned choice from a posted or sent one. SetUp must
// run first because no widget can exist without the application object.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::GuiApp(); }
};

class Owner : public CWnd {
  public:
    // Command ids in order of arrival. Tests clear it between steps so that a check covers only
    // the latest action.
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM w, LPARAM) override {
        commands.push_back(LOWORD(w));
        return TRUE;
    }
};

// Both events are sent, not posted, so their handlers have run when this returns. Letters need
// `text` as well as the key code, because QMenu finds mnemonics by the typed character; arrows,
// Return and Escape work without it.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

using testsupport::OnNextPopup;

// A copy of what one menu entry displays, so the checks don't depend on the QMenu still being
// there after it closes.
struct Shown {
    std::string text;
    bool separator;
    bool checked;
    bool submenu;
};

std::vector<Shown> Describe(QMenu* m) {
    std::vector<Shown> out;
    // Separators are actions too, so they take a place in the result and indexes match positions
    // in the menu.
    for (QAction* a : m->actions())
        out.push_back(
            {a->text().toStdString(), a->isSeparator(), a->isChecked(), a->menu() != nullptr});
    return out;
}

TEST_F(MenuTest, MainMenuShowsItsItemsAndMarksAndReturnsTheChosenCommand) {
    Owner owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 200, 200),
                             nullptr, 0));
    CMenuKit kit;
    ASSERT_TRUE(kit.LoadMenu(IDR_MENU_MAIN));
    // The loaded resource is a bar; its first sub-menu is the popup that gets shown.
    CMenu* popup = kit.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // CheckMenuItem returns the mark the item had before the call, hence MF_UNCHECKED even when
    // setting MF_CHECKED. It also reaches items inside sub-menus, and an id found nowhere gives
    // 0xFFFFFFFF.
    EXPECT_EQ(kit.CheckMenuItem(ID_MODE_SEQUENTIAL, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(kit.CheckMenuItem(ID_TOPMOST, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(kit.CheckMenuItem(ID_SHOW_PLAYLIST, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
    EXPECT_EQ(kit.CheckMenuItem(4242, MF_CHECKED), 0xFFFFFFFFu);

    std::vector<Shown> top, mode, view;
    // Must be queued before TrackPopupMenu, which doesn't return until the menu closes.
    OnNextPopup([&](QMenu* m) {
        top = Describe(m);
        // This sub-menu is read through its action without being opened. If no text matches,
        // `mode` stays empty and the size assertion below stops the test before indexing.
        for (QAction* a : m->actions())
            if (a->menu() && a->text() == QStringLiteral("播放模式(&M)"))
                mode = Describe(a->menu());
        // "V" opens 查看(&V); its "T" chooses 总是在最前面(&T).
        Key(m, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        // Passing `m` as the previous popup keeps the step from running on the top menu again
        // while that is still the active one.
        OnNextPopup(
            [&](QMenu* sub) {
                view = Describe(sub);
                Key(sub, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
            },
            m);
    });
    // With TPM_RETURNCMD the result is the chosen command id, even for an item of a nested
    // sub-menu, rather than a success flag.
    const BOOL cmd = popup->TrackPopupMenu(
        TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, 120, 120, &owner);
    EXPECT_EQ(static_cast<UINT>(cmd), ID_TOPMOST);
    // Fields follow Shown: text, separator, checked, submenu.
    const std::vector<Shown> wantTop = {{"关于(&A)", false, false, false},
                                        {"播放控制(&C)", false, false, true},
                                        {"播放模式(&M)", false, false, true},
                                        {"查看(&V)", false, false, true},
                                        {"", true, false, false},
                                        {"退出(&E)", false, false, false}};
    ASSERT_EQ(top.size(), wantTop.size());
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].text, wantTop[i].text) << i;
        EXPECT_EQ(top[i].separator, wantTop[i].separator) << i;
        EXPECT_EQ(top[i].submenu, wantTop[i].submenu) << i;
    }
    ASSERT_EQ(mode.size(), 3u);
    EXPECT_EQ(mode[0].text, "单曲循环&S()");
    EXPECT_FALSE(mode[0].checked);
    EXPECT_EQ(mode[1].text, "顺序(&N)");
    EXPECT_TRUE(mode[1].checked);
    EXPECT_FALSE(mode[2].checked);
    ASSERT_EQ(view.size(), 4u);
    EXPECT_EQ(view[0].text, "EQ调节(&E)");
    EXPECT_FALSE(view[1].checked); // 播放列表 unchecked
    EXPECT_TRUE(view[2].separator);
    EXPECT_EQ(view[3].text, "总是在最前面(&T)");
    EXPECT_TRUE(view[3].checked);
    EXPECT_TRUE(owner.commands.empty()) << "TPM_RETURNCMD tells nobody";
}

TEST_F(MenuTest, EveryItemShowsItsMnemonicWhereTheTemplatePutsIt) {
    // "单曲循环&S()" shows as 单曲循环S() with S underlined: S chooses it.
    Owner owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 200, 200),
                             nullptr, 0));
    CMenuKit kit;
    ASSERT_TRUE(kit.LoadMenu(IDR_MENU_MAIN));
    bool underlined = false;
    QString shown;
    OnNextPopup([&](QMenu* m) {
        Key(m, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
        OnNextPopup(
            [&](QMenu* sub) {
                // Asked with `sub` as the widget, so the answer is the one that applies to this
                // very menu.
                underlined = sub->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, sub);
                // value(0) yields null for an empty list, which guards the indexing that follows.
                shown = sub->actions().value(0) ? sub->actions()[0]->text() : QString();
                Key(sub, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
            },
            m);
    });
    const BOOL cmd = kit.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 120, 120, &owner);
    EXPECT_EQ(static_cast<UINT>(cmd), ID_MODE_REPEAT_ONE);
    EXPECT_TRUE(underlined) << "mnemonics are drawn underlined, not only after Alt";
    EXPECT_EQ(shown, QStringLiteral("单曲循环&S()"));
    // QKeySequence::mnemonic takes the character after the ampersand, so "&S()" gives Alt+S
    // although the parentheses come after the letter.
    EXPECT_EQ(QKeySequence::mnemonic(shown), QKeySequence(Qt::ALT | Qt::Key_S));
}

TEST_F(MenuTest, WithoutReturnCmdTheChoiceIsPostedToTheOwner) {
    Owner owner;
    ASSERT_TRUE(
        owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    CMenuKit kit;
    ASSERT_TRUE(kit.LoadMenu(IDR_MENU_LIST));
    OnNextPopup([](QMenu* m) {
        Key(m, Qt::Key_Down);
        Key(m, Qt::Key_Down);
        Key(m, Qt::Key_Return);
    });
    // Without TPM_RETURNCMD the result only tells whether something was chosen; the id travels in
    // a posted message.
    EXPECT_TRUE(kit.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, &owner));
    EXPECT_TRUE(owner.commands.empty()) << "posted, not sent";
    // Delivers the posted command. The check before this line has to see an empty list, the one
    // after it exactly one id.
    PumpWaitingMessages();
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_SAVE_M3U_LIST});

    // Without this the command from the first half would still be listed and hide whether Escape
    // posted one.
    owner.commands.clear();
    OnNextPopup([](QMenu* m) { Key(m, Qt::Key_Escape); });
    EXPECT_FALSE(kit.GetSubMenu(0)->TrackPopupMenu(0, 10, 10, &owner));
    PumpWaitingMessages();
    EXPECT_TRUE(owner.commands.empty()) << "a dismissed menu posts nothing";
}

TEST_F(MenuTest, ShortcutLookupCyclesThroughSharedMnemonics) {
    CMenuKit kit;
    ASSERT_TRUE(kit.LoadMenu(IDR_MENU_MAIN));
    CMenu* control = kit.GetSubMenu(0)->GetSubMenu(1); // 播放控制(&C)
    ASSERT_NE(control, nullptr);
    // The optional second argument is the index to search after, wrapping at the end, and case is
    // ignored. Items 0 and 3 share P: a fresh search finds 0, after 0 comes 3, and after 3 it
    // wraps to 0. No match gives -1.
    EXPECT_EQ(control->FindKeyboardShortcut(U'p'), 0);    // 播放 (&P)
    EXPECT_EQ(control->FindKeyboardShortcut(U'P', 0), 3); // 下一首(&P)
    EXPECT_EQ(control->FindKeyboardShortcut(U'P', 3), 0);
    EXPECT_EQ(control->FindKeyboardShortcut(U'N'), 2);
    EXPECT_EQ(control->FindKeyboardShortcut(U'Z'), -1);
    CMenu* mode = kit.GetSubMenu(0)->GetSubMenu(2);
    EXPECT_EQ(mode->FindKeyboardShortcut(U'S'), 0); // "单曲循环&S()"
}

TEST_F(MenuTest, ToolbarIconsGoOnlyToTheirCommands) {
    CMenuKit kit;
    ASSERT_TRUE(kit.LoadMenu(IDR_MENU_MAIN));
    kit.SetBitmapBackground(RGB(255, 0, 255));
    kit.SetIconSize(16, 16);
    ASSERT_TRUE(kit.LoadToolbar(IDR_TOOLBAR));
    // A std::function rather than auto, because the lambda calls itself by name to add up the
    // icons of nested sub-menus.
    std::function<int(const CMenu&)> icons = [&](const CMenu& m) {
        int n = 0;
        for (const auto& it : m.Items())
            n += (it.icon.isNull() ? 0 : 1) + (it.sub ? icons(*it.sub) : 0);
        return n;
    };
    // Loading the toolbar succeeds although none of its commands matches a menu item, so success
    // doesn't imply that an icon was placed.
    EXPECT_EQ(icons(kit), 0) << "32789 is on no menu";
    EXPECT_FALSE(kit.LoadToolbar(4242));
    // A temporary kit takes the failing load, leaving the menu in `kit` for the checks below.
    EXPECT_FALSE(CMenuKit().LoadMenu(4242));
    // These are static: the mode belongs to the class, not to `kit`.
    CMenuKit::SetMenuDrawMode(1);
    CMenuKit::SetSelectDisableMode(1);
    EXPECT_EQ(CMenuKit::GetMenuDrawMode(), 1);
    EXPECT_TRUE(kit.DestroyMenu());
    EXPECT_EQ(kit.GetSubMenu(0), nullptr);
}

TEST_F(MenuTest, AcceleratorsTurnKeysIntoCommands) {
    Owner owner;
    ASSERT_TRUE(
        owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    HACCEL table = LoadAccelerators(IDR_ACCEL_MAIN);
    ASSERT_NE(table, nullptr);
    // Modifiers must match exactly. VK_RETURN alone gives IDC_PLAY but nothing with FCONTROL, and
    // VK_LEFT gives IDC_PREV with FCONTROL, ID_SEEK_BACK alone and nothing with FSHIFT.
    struct {
        UINT vk;
        BYTE mods;
        UINT expect; // 0: not translated
    } cases[] = {{0x53, FCONTROL, IDC_STOP},
                 {VK_LEFT, FCONTROL, IDC_PREV},
                 {VK_RETURN, 0, IDC_PLAY},
                 {VK_RIGHT, FCONTROL, IDC_NEXT},
                 {0x53, 0, 0},
                 {VK_RETURN, FCONTROL, 0},
                 {VK_LEFT, 0, ID_SEEK_BACK},
                 {VK_LEFT, FSHIFT, 0},
                 {0x20, 0, ID_PLAY_PAUSE},
                 {VK_HOME, FCONTROL, 0}};
    for (const auto& c : cases) {
        owner.commands.clear();
        EXPECT_EQ(TranslateAccelerator(&owner, table, c.vk, c.mods), c.expect != 0) << c.vk;
        // No pumping is needed here: a translated key has reached OnCommand by the time
        // TranslateAccelerator returns.
        EXPECT_EQ(owner.commands, c.expect ? std::vector<UINT>{c.expect} : std::vector<UINT>{});
    }
    // Attached: a key pressed in the window becomes the command before the window sees it.
    owner.commands.clear();
    AttachAccelerators(&owner, table);
    Key(owner.GetSafeHwnd(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(owner.commands, std::vector<UINT>{IDC_NEXT});
    // A null table detaches. The same key then adds nothing, so the count stays at the 1 left by
    // the first press.
    AttachAccelerators(&owner, nullptr);
    Key(owner.GetSafeHwnd(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(owner.commands.size(), 1u);
    const HACCEL playlist = LoadAccelerators(IDR_ACCEL_PLAYLIST);
    ASSERT_NE(playlist, nullptr);
    // A table can be used without being attached. Here VK_RETURN means ID_PLAY_SELECTED, where the
    // main table has IDC_PLAY; back() is used because the earlier IDC_NEXT is still in the list.
    EXPECT_TRUE(TranslateAccelerator(&owner, playlist, VK_RETURN, 0));
    EXPECT_EQ(owner.commands.back(), ID_PLAY_SELECTED);
    EXPECT_EQ(LoadAccelerators(4242), nullptr);
}

TEST_F(MenuTest, TooltipShowsItsTextOnlyWhileActive) {
    CWnd w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    CToolTipCtrl tip;
    EXPECT_FALSE(tip.AddTool(&w, "x")); // not created
    ASSERT_TRUE(tip.Create(&w));
    // Deactivated before a tool is added, so the text is registered but withheld from the widget
    // until Activate(TRUE). The count of 0 shows that the failed AddTool left nothing behind.
    tip.Activate(FALSE);
    EXPECT_EQ(tip.GetToolCount(), 0);
    ASSERT_TRUE(tip.AddTool(&w, "播放列表", nullptr, 1));
    EXPECT_EQ(tip.ShownText(&w), "");
    EXPECT_TRUE(w.GetSafeHwnd()->toolTip().isEmpty());
    tip.Activate(TRUE);
    EXPECT_EQ(tip.ShownText(&w), "播放列表");
    EXPECT_EQ(w.GetSafeHwnd()->toolTip(), QStringLiteral("播放列表"));
    // The window and id 1 name the tool added above; as the control is active, the new text
    // reaches the widget at once.
    tip.UpdateTipText("Play list", &w, 1);
    EXPECT_EQ(w.GetSafeHwnd()->toolTip(), QStringLiteral("Play list"));
}

TEST_F(MenuTest, MessageBoxShowsTheTextWithOneOkButton) {
    QString text, title;
    int buttons = 0, titleRoom = 0;
    // Queued first because AfxMessageBox blocks; the timer fires inside its modal loop, while the
    // box is open.
    QTimer::singleShot(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        buttons = static_cast<int>(box->buttons().size());
        QFont bold = box->font();
        bold.setBold(true);
        // Room for the title in a frame's title bar, beside its icon and three buttons.
        titleRoom = box->width() - QFontMetrics(bold).horizontalAdvance(title) - 100;
        // Ends the modal loop, so everything needed from the box is copied before this click.
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(AfxMessageBox("不能写文件!", MB_OK), IDOK);
    EXPECT_EQ(text, QStringLiteral("不能写文件!"));
    EXPECT_EQ(title, QStringLiteral("Melodeck"));
    EXPECT_GT(titleRoom, 0) << "a short message must not cut the title";
    EXPECT_EQ(buttons, 1);
}

TEST_F(MenuTest, CursorAndIconResourcesLoad) {
    HCURSOR drag = LoadCursorResource(IDCUR_DRAG);
    ASSERT_NE(drag, nullptr);
    // The hot spot is the pixel that does the pointing, counted from the image's top left corner.
    EXPECT_EQ(drag->cursor.hotSpot(), QPoint(8, 15));
    EXPECT_EQ(drag->cursor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(LoadCursorResource(4242), nullptr);
    EXPECT_NE(LoadStandardCursor(IDC_HAND), nullptr);
    HICON icon = LoadIconResource(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    const QList<QSize> sizes = icon->availableSizes();
    // Tests for presence, not equality, so the icon may hold further sizes.
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

} // namespace
