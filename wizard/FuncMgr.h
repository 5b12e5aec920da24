// The wizard's step machine: the choices and results that pass from step to step, one page at a time in
// the frame's step area, the transitions, the frame's button states per step and the first focus.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "PageProtocol.h"

// The state of one of the frame's buttons in a step.
struct ButtonState {
    bool Visible = false;
    bool Enabled = false;
    bool Default = false;
    std::wstring Caption;
};

// What the frame shows in a step.
struct StepButtons {
    bool MinimizeEnabled = false;
    bool HelpShown = false;
    bool CloseVisible = false;
    bool CloseEnabled = false;
    ButtonState Back;
    ButtonState Next;
    ButtonState Center;
};

// The captions of a step's language section (Ok only in the finish step).
struct StepCaptions {
    std::wstring Back;
    std::wstring Next;
    std::wstring Ok;
};

// The button states of a step; false (and *buttons untouched) for a step outside 0..3. backButtonVisible
// matters only in step 0.
bool MakeStepButtons(int step, bool backButtonVisible, bool helpFound, const StepCaptions& captions,
                     StepButtons* buttons);

// What follows a step.
constexpr int kWizardEnd = -1;
constexpr int kNoStep = -2;  // the step was outside 0..3
int DecideNextStep(int step, bool forward, int result, DWORD discsMade, DWORD checkedCount, bool backToFirstStep);

// Where the focus goes first in a step: a control of the page or of the frame; control 0 for a bad step.
struct FirstFocus {
    bool OnPage = false;
    int ControlId = 0;
};
FirstFocus FirstFocusOfStep(int step);

// Help topics of the steps (there is no 4003).
constexpr DWORD kHelpTopics[kStepCount] = {4000, 4001, 4002, 4004};

// Posts the step messages with the page as their sender (wParam), so the frame can ignore a message from a
// page that is no longer current.
inline void PostStepForward(HWND page) {
    PostMessageW(GetParent(page), WM_STEP_FORWARD, reinterpret_cast<WPARAM>(page), 0);
}
inline void PostStepBackward(HWND page) {
    PostMessageW(GetParent(page), WM_STEP_BACKWARD, reinterpret_cast<WPARAM>(page), 0);
}

class CFuncMgr {
  public:
    CFuncMgr();
    ~CFuncMgr();
    CFuncMgr(const CFuncMgr&) = delete;
    CFuncMgr& operator=(const CFuncMgr&) = delete;

    // Creates the current step's page in the step area; null on failure (logged).
    HWND CreateDlg(HWND frame, const std::wstring& langIniPath, const std::wstring& actIniPath,
                   TamselSet::CMgr* manager, const RECT& stepArea);
    void DestroyDlg();
    // The page after the transition (the current one when the wizard ends); null when it cannot be made.
    HWND GoNextStep(bool forward, HWND frame, const std::wstring& langIniPath, const std::wstring& actIniPath,
                    TamselSet::CMgr* manager, const RECT& stepArea);
    StepButtons GetSettngValiableCntrls(const std::wstring& langIniPath, const std::wstring& actIniPath) const;
    void SetFirstFocus() const;
    void NotifyGoNextStepRequest(bool next) const;
    void NotifyCenterBtnRequest() const;
    bool GetHelpFilePathOfStep(std::wstring* path) const;

    int Step() const { return step_; }
    HWND Page() const { return page_; }
    // Whether a step message that names this sender comes from the current page.
    bool IsCurrentPage(HWND sender) const { return page_ && sender == page_; }

  private:
    bool FillBlock(int step, const std::wstring& langIniPath, const std::wstring& actIniPath,
                   TamselSet::CMgr* manager);

    HWND page_ = nullptr;
    std::wstring helpPaths_[kStepCount];
    bool helpFound_[kStepCount] = {};
    int step_ = Step_SelectDiscSet;
    WCHAR driveLetter_ = 0;
    int discType_ = -1;
    int setIndex_ = 0;
    std::wstring setName_;
    DWORD discCount_ = 0;
    std::vector<DiscData> discs_;
    DWORD checkedCount_ = 0;
    std::vector<DWORD> checkedIndexes_;
    int result_ = MkDiscResult_Success;
    DWORD discsMade_ = 0;
    int detail_ = MkDiscDetail_None;
    SlctDiscSetDlgData slctBlock_;
    ChkDiscDlgData chkBlock_;
    MkDiscDlgData mkBlock_;
    FnshDlgData fnshBlock_;
};
