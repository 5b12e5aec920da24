// The pages that Brenlow's step machine creates, by step. A page whose procedure is missing cannot be
// made: the frame then reports the unknown error and the wizard ends with exit code 2.
#include "PageProtocol.h"
#include "resources/resource.h"

const PageTable& WizardPages() {
    static const PageTable pages = {{
        {IDD_SLCTDISCSET, nullptr},
        {IDD_CHKDISC, nullptr},
        {IDD_MKDISC, nullptr},
        {IDD_FNSH, nullptr},
    }};
    return pages;
}
