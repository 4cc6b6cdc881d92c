// CAboutDlg (template 180): the program's name, version and date, and the contact line,
// a CHyperLinkLabel that opens a new mail to the contact address with the desktop's mail
// program. Modeless; every Open() makes another window, which frees itself when closed.
#pragma once

#include "app/HyperLinkLabel.h"
#include "platform/ui/Dialog.h"

#include <string>

class CAboutDlg : public CDialog {
  public:
    // Creates and shows a new About window; null when it could not be made.
    static CAboutDlg* Open();
    // About windows open now.
    static int OpenCount();
    // Closes every About window (at the end of the program).
    static void CloseAll();

    ~CAboutDlg() override;
    // The address after "e-mail:" in the contact line.
    std::string GetAddress() const;
    const CHyperLinkLabel& GetLabel() const { return m_email; }

  protected:
    CAboutDlg();
    void DoDataExchange() override;
    void PostNcDestroy() override;

  private:
    void OnEmail();
    CHyperLinkLabel m_email;
};
