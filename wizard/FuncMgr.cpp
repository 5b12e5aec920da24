// The wizard's step machine.
#include "FuncMgr.h"

#include "core/ini/ActIni.h"
#include "core/ini/LangIni.h"
#include "core/services/FileLocation.h"
#include "core/common/Log.h"
#include "resources/resource.h"

namespace {

// Drives the wizard through its steps, with step_ as the state and at most one page window at a
// time. FillBlock checks the collected choices and packs them for the coming page, partly as
// pointers to members through which results come back. GoNextStep passes those results to
// DecideNextStep, closes the old page and lets CreateDlg open the next. The button and focus
// methods derive the frame's state from step_, and the Notify methods only post requests to the
// page. Failures are logged and returned as null or false.
constexpr wchar_t kCreateDlg[] = L"CFuncMgr::CreateDlg";

ButtonState Shown(const std::wstring& caption) {
    return ButtonState{true, true, false, caption};
}

}  // namespace

bool MakeStepButtons(int step, bool backButtonVisible, bool helpFound, const StepCaptions& captions,
                     StepButtons* buttons) {
    // On false the caller's buttons stay untouched.
    if (step < 0 || step >= kStepCount)
        return false;
    // Buttons that a step does not set below keep the defaults of StepButtons.
    StepButtons result;
    result.MinimizeEnabled = true;
    result.HelpShown = helpFound;
    result.CloseVisible = true;
    // Closing is disabled for as long as discs are being made.
    result.CloseEnabled = step != Step_MakeDisc;
    switch (step) {
        case Step_SelectDiscSet:
            // Without a Back button the Next caption moves to the centre button;
            // NotifyCenterBtnRequest sends the same WM_PAGE_NEXT for it.
            if (backButtonVisible) {
                result.Back = Shown(captions.Back);
                result.Next = Shown(captions.Next);
            } else {
                result.Center = Shown(captions.Next);
            }
            break;
        case Step_CheckDiscs:
        case Step_MakeDisc:
            result.Back = Shown(captions.Back);
            result.Next = Shown(captions.Next);
            break;
        case Step_Finish:
            result.Center = Shown(captions.Ok);
            break;
    }
    *buttons = result;
    return true;
}

// Uses its arguments alone, with no window or member involved, so the order of steps can be
// checked without a wizard on screen.
int DecideNextStep(int step, bool forward, int result, DWORD discsMade, DWORD checkedCount, bool backToFirstStep) {
    switch (step) {
        case Step_SelectDiscSet:
            return forward ? Step_CheckDiscs : kWizardEnd;
        case Step_CheckDiscs:
            return forward ? Step_MakeDisc : Step_SelectDiscSet;
        case Step_MakeDisc:
            // The step repeats while discs remain: with 3 checked and 1 made it returns
            // Step_MakeDisc again, with 3 made it falls through to Step_Finish. Going back or any
            // other result also leads to Step_Finish.
            if (forward && result == MkDiscResult_Success && discsMade < checkedCount)
                return Step_MakeDisc;
            return Step_Finish;
        case Step_Finish:
            // The direction plays no part here; only the setting decides between a new pass and
            // the end.
            return backToFirstStep ? Step_SelectDiscSet : kWizardEnd;
        default:
            return kNoStep;
    }
}

// The first value tells SetFirstFocus where to look for the control: on the page when true, on the
// page's parent when false.
FirstFocus FirstFocusOfStep(int step) {
    switch (step) {
        case Step_SelectDiscSet:
            return {true, IDC_DISCSET_LIST};
        case Step_CheckDiscs:
            return {true, IDC_DISC_LIST};
        case Step_MakeDisc:
            return {false, IDC_NEXT};
        case Step_Finish:
            return {false, IDC_CENTER};
        default:
            return {};
    }
}

// Help files are looked up once, here; one that appears later is not noticed.
CFuncMgr::CFuncMgr() {
    for (int step = 0; step < kStepCount; ++step)
        helpFound_[step] = GetHelpFilePath(kHelpTopics[step], &helpPaths_[step]);
}

CFuncMgr::~CFuncMgr() {
    DestroyDlg();
}

// The blocks hold addresses of members and of vector contents. This object must therefore outlive
// the page, and the vectors must not be resized behind a page that was given their data().
bool CFuncMgr::FillBlock(int step, const std::wstring& langIniPath, const std::wstring& actIniPath,
                         TamselSet::CMgr* manager) {
    switch (step) {
        case Step_SelectDiscSet:
            // A new pass: the lists and results of the last one go; the choices stay for the pre-selection.
            discCount_ = 0;
            discs_.clear();
            checkedCount_ = 0;
            checkedIndexes_.clear();
            result_ = MkDiscResult_Success;
            discsMade_ = 0;
            detail_ = MkDiscDetail_None;
            slctBlock_ = SlctDiscSetDlgData{actIniPath, langIniPath, manager,  &setIndex_, &setName_,
                                            &driveLetter_, &discType_,  &discCount_, &discs_};
            return true;
        case Step_CheckDiscs:
            // The count and the vector are filled separately through the first page's block, so
            // they are compared before data() is passed on with that count.
            if (discCount_ > discs_.size()) {
                Log(kCreateDlg, LogHexHex(discCount_, static_cast<DWORD>(discs_.size())));
                return false;
            }
            chkBlock_ = ChkDiscDlgData{actIniPath, langIniPath,     discType_,       discCount_,
                                       discs_.data(), &checkedCount_, &checkedIndexes_};
            return true;
        case Step_MakeDisc: {
            // The page makes discs[checked[made]]: every index on that road must exist.
            const bool listsHold = checkedCount_ <= checkedIndexes_.size() && discsMade_ < checkedCount_ &&
                                   discCount_ <= discs_.size() && checkedIndexes_[discsMade_] < discCount_;
            // The order of the tests matters: checkedIndexes_ is read only after discsMade_ is
            // known to be below checkedCount_, and that to be within the vector. With 2 checked
            // and 2 made the test stops there and no page is opened. Only the coming disc's index
            // is tested, as the step is entered anew for each disc.
            if (!listsHold) {
                Log(kCreateDlg, LogHexHex(discsMade_, checkedCount_));
                return false;
            }
            mkBlock_ = MkDiscDlgData{actIniPath,    langIniPath,    setIndex_,     driveLetter_,
                                     discType_,     discCount_,     discs_.data(), checkedCount_,
                                     checkedIndexes_.data(), &result_, &discsMade_, &detail_};
            return true;
        }
        case Step_Finish:
            if (checkedCount_ > checkedIndexes_.size()) {
                Log(kCreateDlg, LogHexHex(checkedCount_, static_cast<DWORD>(checkedIndexes_.size())));
                return false;
            }
            fnshBlock_ = FnshDlgData{langIniPath,  setName_, discs_.data(), checkedCount_, checkedIndexes_.data(),
                                     result_,      discsMade_, detail_};
            return true;
        default:
            Log(kCreateDlg, LogHex(static_cast<DWORD>(step)));
            return false;
    }
}

// Opens the page for step_, so the caller sets the step first. Null means that no new page was
// opened.
HWND CFuncMgr::CreateDlg(HWND frame, const std::wstring& langIniPath, const std::wstring& actIniPath,
                         TamselSet::CMgr* manager, const RECT& stepArea) {
    // Comes before DestroyDlg, so a refused block leaves a page that is still open in place.
    if (!FillBlock(step_, langIniPath, actIniPath, manager))
        return nullptr;
    // Indexed by step_, as WizardPages is, so both must follow the order of the Step_ values.
    void* blocks[kStepCount] = {&slctBlock_, &chkBlock_, &mkBlock_, &fnshBlock_};

    HMODULE module = GetModuleHandleW(nullptr);
    if (!module) {
        Log(kCreateDlg, LogHex(GetLastError()));
        return nullptr;
    }
    DestroyDlg();

    const PageTemplate& page = WizardPages()[step_];
    if (!page.Proc) {
        Log(kCreateDlg, LogHex(ERROR_PROC_NOT_FOUND));
        return nullptr;
    }
    // The block arrives as the lParam of WM_INITDIALOG. It is a member and not a local, so the
    // page may keep the pointer after this call.
    HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(page.TemplateId), frame, page.Proc,
                                     reinterpret_cast<LPARAM>(blocks[step_]));
    if (!window) {
        Log(kCreateDlg, LogHex(GetLastError()));
        return nullptr;
    }
    // Set only after creation, so during the page's WM_INITDIALOG the Notify methods still find no
    // page and just log.
    page_ = window;
    ShowWindow(window, SW_SHOW);
    // Failures to move or raise the window are logged but do not fail the step, since the page
    // already exists.
    if (!MoveWindow(window, stepArea.left, stepArea.top, stepArea.right - stepArea.left,
                    stepArea.bottom - stepArea.top, TRUE))
        Log(kCreateDlg, LogHex(GetLastError()));
    if (!SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE))
        Log(kCreateDlg, LogHex(GetLastError()));
    SetFocus(window);
    return window;
}

void CFuncMgr::DestroyDlg() {
    if (!page_)
        return;
    // The page destroys itself before the send returns.
    HWND page = page_;
    // Cleared before the send, so a nested call made while the page closes returns at once instead
    // of closing it twice.
    page_ = nullptr;
    SendMessageW(page, WM_PAGE_CLOSE, 0, 0);
}

HWND CFuncMgr::GoNextStep(bool forward, HWND frame, const std::wstring& langIniPath, const std::wstring& actIniPath,
                          TamselSet::CMgr* manager, const RECT& stepArea) {
    // The action INI is read only on the last step, thanks to the short circuit.
    const bool backToFirstStep =
        step_ == Step_Finish && ActIni::CIniMgr::GetFnshData(actIniPath).BackToFirstStep != 0;
    const int next = DecideNextStep(step_, forward, result_, discsMade_, checkedCount_, backToFirstStep);
    if (next == kNoStep) {
        Log(L"CFuncMgr::GoNextStep", LogHex(static_cast<DWORD>(step_)));
        return nullptr;
    }
    // The end is only announced to the frame: step_ and the page stay as they are, and the present
    // page is returned because null stands for failure.
    if (next == kWizardEnd) {
        PostMessageW(frame, WM_WIZARD_END, 0, 0);
        return page_;
    }
    // Must precede CreateDlg, which reads step_. If that call fails, the step has already advanced
    // and no page is open.
    step_ = next;
    // Closes the old page before FillBlock clears or hands out the lists it may still point to.
    // The DestroyDlg inside CreateDlg then finds nothing to do.
    DestroyDlg();
    return CreateDlg(frame, langIniPath, actIniPath, manager, stepArea);
}

StepButtons CFuncMgr::GetSettngValiableCntrls(const std::wstring& langIniPath, const std::wstring& actIniPath) const {
    StepCaptions captions;
    // Matters for the first step alone; MakeStepButtons does not look at it in the others.
    bool backButtonVisible = true;
    switch (step_) {
        case Step_SelectDiscSet: {
            const LangIni::SlctDiscSetData texts = LangIni::CIniMgr::GetSlctDiscSetData(langIniPath);
            captions.Back = texts.BackButton;
            captions.Next = texts.NextButton;
            backButtonVisible = ActIni::CIniMgr::GetSlctDiscSetData(actIniPath).BackButton_Visible != 0;
            break;
        }
        case Step_CheckDiscs: {
            const LangIni::ChkDiscData texts = LangIni::CIniMgr::GetChkDiscData(langIniPath);
            captions.Back = texts.BackButton;
            captions.Next = texts.NextButton;
            break;
        }
        case Step_MakeDisc: {
            const LangIni::MkDiscData texts = LangIni::CIniMgr::GetMkDiscData(langIniPath);
            captions.Back = texts.BackButton;
            captions.Next = texts.NextButton;
            break;
        }
        case Step_Finish:
            captions.Ok = LangIni::CIniMgr::GetFnshData(langIniPath).OkButton;
            break;
    }
    StepButtons buttons;
    // The range test comes first, as it guards the index into helpFound_.
    const bool helpFound = step_ >= 0 && step_ < kStepCount && helpFound_[step_];
    // With an unknown step the failure is logged and the default buttons are returned.
    if (!MakeStepButtons(step_, backButtonVisible, helpFound, captions, &buttons))
        Log(L"CFuncMgr::GetSettngValiableCntrls", LogHex(static_cast<DWORD>(step_)));
    return buttons;
}

void CFuncMgr::SetFirstFocus() const {
    if (!page_) {
        Log(L"CFuncMgr::SetFirstFocus");
        return;
    }
    const FirstFocus focus = FirstFocusOfStep(step_);
    if (!focus.ControlId)
        return;
    HWND owner = focus.OnPage ? page_ : GetParent(page_);
    // WM_NEXTDLGCTL lets the dialog manager move the focus, which also updates the default button;
    // SetFocus alone would not. The final 1 marks wParam as a window handle, and posting delays
    // the move until the messages now being handled are done.
    PostMessageW(owner, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(owner, focus.ControlId)), 1);
}

// Does not change the step itself: the request goes to the page, and step_ moves only through
// GoNextStep.
void CFuncMgr::NotifyGoNextStepRequest(bool next) const {
    if (!page_) {
        Log(L"CFuncMgr::NotifyGoNextStepRequest");
        return;
    }
    PostMessageW(page_, next ? WM_PAGE_NEXT : WM_PAGE_BACK, 0, 0);
}

void CFuncMgr::NotifyCenterBtnRequest() const {
    if (!page_) {
        Log(L"CFuncMgr::NotifyCenterBtnRequest");
        return;
    }
    // These are the two steps for which MakeStepButtons can show a centre button; in the others
    // the request is dropped.
    if (step_ == Step_SelectDiscSet || step_ == Step_Finish)
        PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
}

// True means only that the step is valid. Whether a help file was found is held in helpFound_ and
// reaches the frame as HelpShown.
bool CFuncMgr::GetHelpFilePathOfStep(std::wstring* path) const {
    if (!path) {
        Log(L"CFuncMgr::GetHelpFilePathOfStep");
        return false;
    }
    if (step_ < 0 || step_ >= kStepCount) {
        Log(L"CFuncMgr::GetHelpFilePathOfStep", LogHex(static_cast<DWORD>(step_)));
        return false;
    }
    *path = helpPaths_[step_];
    return true;
}
