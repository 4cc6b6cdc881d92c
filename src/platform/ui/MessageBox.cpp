#include "platform/ui/MessageBox.h"

#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QMessageBox>

int AfxMessageBox(const std::string& text, UINT type) {
    QMessageBox box;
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
    box.exec();
    return IDOK;
}
