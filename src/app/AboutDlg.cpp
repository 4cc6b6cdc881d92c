#include "app/AboutDlg.h"

#include "platform/ui/Shell.h"
#include "res/ResourceIds.h"

#include <set>

namespace {

// Every About window that exists, so the program can close them when it ends.
std::set<CAboutDlg*>& OpenWindows() {
    static std::set<CAboutDlg*> windows;
    return windows;
}

constexpr const char* kLabelPrefix = "e-mail:";

} // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUT) {
    MapCommand(IDC_EMAIL, &CAboutDlg::OnEmail);
    OpenWindows().insert(this);
}

CAboutDlg::~CAboutDlg() {
    OpenWindows().erase(this);
}

CAboutDlg* CAboutDlg::Open() {
    auto* dlg = new CAboutDlg;
    if (!dlg->Create(IDD_ABOUT, nullptr)) {
        delete dlg;
        return nullptr;
    }
    dlg->ShowWindow(SW_SHOW);
    return dlg;
}

int CAboutDlg::OpenCount() {
    return static_cast<int>(OpenWindows().size());
}

void CAboutDlg::CloseAll() {
    while (!OpenWindows().empty()) {
        CAboutDlg* dlg = *OpenWindows().begin();
        // Destroying the window frees the object (which leaves the set).
        if (!dlg->DestroyWindow())
            delete dlg;
    }
}

void CAboutDlg::DoDataExchange() {
    DDX_Control(IDC_EMAIL, m_email);
}

void CAboutDlg::PostNcDestroy() {
    delete this;
}

std::string CAboutDlg::GetAddress() const {
    std::string text = m_email.GetWindowText();
    if (text.compare(0, std::char_traits<char>::length(kLabelPrefix), kLabelPrefix) == 0)
        text.erase(0, std::char_traits<char>::length(kLabelPrefix));
    return text;
}

void CAboutDlg::OnEmail() {
    // Without a mail program nothing happens, and nothing is said.
    ShellExecute(nullptr, "open", ("mailto:" + GetAddress()).c_str(), nullptr, nullptr, SW_SHOW);
}
