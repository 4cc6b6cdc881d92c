/*
 * Parses a flat menu resource into a tree of items and turns that tree into a themed Qt menu each
 * time it is shown. LoadMenu fills the tree, and LoadToolbar then hangs icons on the commands
 * already in it, so the menu has to be loaded first. Check marks are kept in the same tree.
 * TrackPopupMenu builds a fresh QMenu from the tree, waits for it to close and maps the chosen
 * action back to a command id, so a change to the tree shows at the next popup.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

int CMenuKit::s_drawMode = 0;
int CMenuKit::s_selectDisableMode = 0;

namespace {

// The kit's look: the skin's charcoal with its red for the highlighted item.
void Theme(QMenu* m) {
    // One style object serves every menu and is never freed: QWidget::setStyle does not take
    // ownership, so it must outlive the menus that use it.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (style)
        m->setStyle(style);
    QPalette p = m->palette();
    const QColor back(36, 39, 45), text(221, 224, 230), hot(184, 52, 44), off(107, 112, 122);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        p.setColor(role, back);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    p.setColor(QPalette::Highlight, hot);
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Disabled, QPalette::WindowText, off);
    p.setColor(QPalette::Disabled, QPalette::Text, off);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, off);
    p.setColor(QPalette::Light, QColor(78, 83, 94));
    p.setColor(QPalette::Midlight, QColor(60, 64, 72));
    p.setColor(QPalette::Dark, QColor(20, 22, 26));
    p.setColor(QPalette::Mid, QColor(50, 54, 62));
    p.setColor(QPalette::Shadow, QColor(8, 8, 10));
    m->setPalette(p);
    // Separators in a visible grey; everything else is the style's own drawing.
    m->setStyleSheet(
        QStringLiteral("QMenu::separator { height: 1px; background: #565b66; margin: 4px 10px; }"));
    QFont f = DefaultGuiFont().GetQFont();
    f.setPixelSize(13);
    f.setStyleStrategy(QFont::PreferDefault); // smoothed, whatever the list's cells use
    m->setFont(f);
}

// Recurses once per sub-menu. `ids` is shared by all levels, so an action chosen at any depth is
// found in one map; each sub-menu is a child of the menu above it, so deleting the outermost frees
// them all.
QMenu* Build(const CMenu& menu, QWidget* parent, std::map<QAction*, UINT>& ids) {
    auto* q = new QMenu(parent);
    Theme(q);
    for (const CMenu::Item& it : menu.Items()) {
        const QString text = QString::fromUtf8(it.text.c_str());
        switch (it.kind) {
        case CMenu::Item::Separator:
            q->addSeparator();
            break;
        case CMenu::Item::Popup: {
            QMenu* sub = Build(*it.sub, q, ids);
            sub->setTitle(text);
            q->addMenu(sub);
            break;
        }
        case CMenu::Item::Command: {
            QAction* a = q->addAction(it.icon, text);
            // Only a checked item is made checkable. The lasting state is the tree's: a click that
            // toggles this action leaves `it.checked` as it was.
            a->setCheckable(it.checked);
            a->setChecked(it.checked);
            a->setEnabled(!it.grayed);
            ids[a] = it.id;
            break;
        }
        }
    }
    return q;
}

// Nesting is marked by order alone: a popup record opens a level and MenuEnd closes it. `i` is a
// reference, so the caller resumes where the nested call stopped. With popup, command, end,
// command, the inner call takes records 1 and 2 and the outer one goes on at 3. Running out of
// records also ends a level.
void Parse(const MenuItemRes* items, size_t n, size_t& i, CMenu& into) {
    while (i < n) {
        const MenuItemRes& r = items[i++];
        CMenu::Item item;
        switch (r.kind) {
        case MenuEnd:
            return;
        case MenuSeparator:
            item.kind = CMenu::Item::Separator;
            break;
        case MenuCommand:
            item.kind = CMenu::Item::Command;
            item.text = r.text ? r.text : "";
            item.id = r.id;
            break;
        case MenuPopup:
            item.kind = CMenu::Item::Popup;
            item.text = r.text ? r.text : "";
            item.sub = std::make_unique<CMenu>();
            Parse(items, n, i, *item.sub);
            break;
        }
        into.Items().push_back(std::move(item));
    }
}

// Sets the icon on every command with this id, whereas FindCommand stops at the first one.
void SetIcon(CMenu& menu, UINT id, const QIcon& icon) {
    for (CMenu::Item& it : menu.Items()) {
        if (it.kind == CMenu::Item::Command && it.id == id)
            it.icon = icon;
        else if (it.sub)
            SetIcon(*it.sub, id, icon);
    }
}

} // namespace

// Searches depth first in display order, entering a sub-menu before the items after it. The
// pointer holds only until the item list changes.
CMenu::Item* CMenu::FindCommand(UINT id) {
    for (Item& it : m_items) {
        if (it.kind == Item::Command && it.id == id)
            return &it;
        if (it.sub)
            if (Item* found = it.sub->FindCommand(id))
                return found;
    }
    return nullptr;
}

const CMenu::Item* CMenu::FindCommand(UINT id) const {
    return const_cast<CMenu*>(this)->FindCommand(id);
}

UINT CMenu::CheckMenuItem(UINT id, UINT flags) {
    Item* it = FindCommand(id);
    if (!it)
        return 0xFFFFFFFF;
    const UINT before = it->checked ? MF_CHECKED : MF_UNCHECKED;
    it->checked = (flags & MF_CHECKED) != 0;
    return before;
}

UINT CMenu::GetMenuState(UINT id, UINT) const {
    const Item* it = FindCommand(id);
    if (!it)
        return 0xFFFFFFFF;
    return (it->checked ? MF_CHECKED : 0) | (it->grayed ? MF_GRAYED : 0);
}

// Also null when the item at `pos` is not a popup. The menu keeps ownership of the result.
CMenu* CMenu::GetSubMenu(int pos) const {
    if (pos < 0 || pos >= GetMenuItemCount())
        return nullptr;
    return m_items[static_cast<size_t>(pos)].sub.get();
}

UINT CMenu::GetMenuItemID(int pos) const {
    if (pos < 0 || pos >= GetMenuItemCount())
        return 0xFFFFFFFF;
    const Item& it = m_items[static_cast<size_t>(pos)];
    return it.kind == Item::Popup ? 0xFFFFFFFF : it.id;
}

std::string CMenu::GetMenuString(int pos) const {
    if (pos < 0 || pos >= GetMenuItemCount())
        return {};
    return m_items[static_cast<size_t>(pos)].text;
}

int CMenu::FindKeyboardShortcut(char32_t key, int from) const {
    const QString k = QString::fromUcs4(&key, 1).toUpper();
    const int n = GetMenuItemCount();
    for (int step = 1; step <= n; ++step) {
        // Wraps round so that `from` itself is tried last: with 4 items and `from` 2 the order is
        // 3, 0, 1, 2. The extra `+ n` keeps a negative `from` in range, and an empty menu never
        // reaches the modulo.
        const int pos = ((from + step) % n + n) % n;
        const QString t = QString::fromUtf8(m_items[static_cast<size_t>(pos)].text.c_str());
        for (int i = 0; i + 1 < t.size(); ++i) {
            if (t[i] != QLatin1Char('&'))
                continue;
            // Skips both characters of a literal "&&", so in "A&&B&C" the mnemonic is C. Only the
            // first real mnemonic of a text counts.
            if (t[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            if (QString(t[i + 1]).toUpper() == k)
                return pos;
            break;
        }
    }
    return -1;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
    std::map<QAction*, UINT> ids;
    QWidget* parent = owner ? owner->GetSafeHwnd() : nullptr;
    std::unique_ptr<QMenu> q(Build(*this, parent, ids));
    const QSize size = q->sizeHint();
    if (flags & TPM_RIGHTALIGN)
        x -= size.width();
    else if (flags & TPM_CENTERALIGN)
        x -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.height();
    else if (flags & TPM_VCENTERALIGN)
        y -= size.height() / 2;
    // Blocks until the menu closes and gives null when it is dismissed. Null is never a key in
    // `ids`, so `cmd` becomes 0, which means a command whose id is 0 counts as no choice.
    QAction* chosen = q->exec(QPoint(x, y));
    const auto it = ids.find(chosen);
    const UINT cmd = it == ids.end() ? 0 : it->second;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(cmd);
    if (cmd && owner)
        owner->PostMessage(WM_COMMAND, cmd & 0xFFFF, 0);
    return cmd != 0;
}

BOOL CMenuKit::LoadMenu(UINT id) {
    // Emptied before the lookup, so a failed load leaves no items from the previous menu.
    DestroyMenu();
    const MenuRes* r = res::FindMenu(id);
    if (!r)
        return FALSE;
    size_t i = 0;
    Parse(r->items, r->itemCount, i, *this);
    m_loaded = true;
    return TRUE;
}

BOOL CMenuKit::DestroyMenu() {
    const bool was = m_loaded;
    // Destroys the sub-menus too, so pointers obtained from GetSubMenu end here.
    Items().clear();
    m_loaded = false;
    return was;
}

BOOL CMenuKit::LoadToolbar(UINT toolbarId) {
    const ToolbarRes* tb = res::FindToolbar(toolbarId);
    HBITMAP strip = LoadBitmapResource(toolbarId);
    if (!tb || !strip) {
        DeleteObject(strip);
        return FALSE;
    }
    // The conversion adds the alpha channel that the transparent pixels below need, and leaves the
    // strip free to be released.
    const QImage all = strip->image.convertToFormat(QImage::Format_ARGB32);
    DeleteObject(strip);
    const QRgb back = qRgb(GetRValue(m_iconBack), GetGValue(m_iconBack), GetBValue(m_iconBack));
    int picture = 0;
    for (size_t i = 0; i < tb->count; ++i) {
        const UINT cmd = tb->items[i];
        if (cmd == 0)
            continue; // a separator has no picture
        // Pictures are counted apart from items because separators take none: for items 101, 0,
        // 102 with a width of 16, command 102 gets the picture at x = 16, not 32.
        QImage icon =
            all.copy(picture * tb->width, 0, tb->width, std::min<int>(all.height(), m_iconH));
        ++picture;
        for (int yy = 0; yy < icon.height(); ++yy)
            for (int xx = 0; xx < icon.width(); ++xx)
                if ((icon.pixel(xx, yy) & 0xFFFFFF) == (back & 0xFFFFFF))
                    icon.setPixel(xx, yy, qRgba(0, 0, 0, 0));
        SetIcon(*this, cmd, QIcon(QPixmap::fromImage(icon)));
    }
    return TRUE;
}
