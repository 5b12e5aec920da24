// The pages that Brenlow's step machine creates, by step. A page whose procedure is missing cannot be
// made: the frame then reports the unknown error and the wizard ends with exit code 2.
#include "PageProtocol.h"
#include "makedisc/MkDiscDlg.h"
#include "pages/ChkDiscDlg.h"
#include "pages/FnshDlg.h"
#include "pages/SlctDiscSetDlg.h"
#include "resources/resource.h"

const PageTable& WizardPages() {
    static const PageTable pages = {{
        {IDD_SLCTDISCSET, SlctDiscSetDlg::DlgProc},
        {IDD_CHKDISC, ChkDiscDlg::DlgProc},
        {IDD_MKDISC, MkDiscDlg::DlgProc},
        {IDD_FNSH, FnshDlg::DlgProc},
    }};
    return pages;
}
