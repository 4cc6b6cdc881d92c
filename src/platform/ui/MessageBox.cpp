#include "platform/ui/MessageBox.h"

#include "platform/ui/DialogOwner.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <cmath>

namespace {

// Room a window manager's title bar takes besides the title: the window's icon and its
// three buttons, with some padding.
constexpr int kTitleBarExtras = 120;

// The width a box needs for its title to show whole in the frame's title bar, whose font
// is the window manager's (commonly bold and somewhat larger than the program's).
int TitleWidth(const QWidget& box) {
    QFont bold = box.font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    return static_cast<int>(std::lround(text * 1.25)) + kTitleBarExtras;
}

} // namespace

int AfxMessageBox(const std::string& text, UINT type) {
    QMessageBox box(DialogOwnerWindow(nullptr));
    box.setWindowTitle(QStringLiteral("Melodeck"));
    box.setText(QString::fromUtf8(text.c_str()));
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    switch (type & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // A short message would make the box so narrow that its title is cut to a dot.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    PrepareOwnedDialog(&box, box.parentWidget());
    box.exec();
    return IDOK;
}
