// Brenlow.exe driven from outside: its frame found by process, its pages told apart by their controls.
#include "WizardSession.h"

#include "resources/resource.h"

namespace wizardtest {
namespace {

struct PageSearch {
    HWND page = nullptr;
};

BOOL CALLBACK FindPage(HWND child, LPARAM param) {
    if (testsupport::WindowClass(child) != L"#32770" || !IsWindowVisible(child))
        return TRUE;
    reinterpret_cast<PageSearch*>(param)->page = child;
    return FALSE;
}

// Sets an environment variable for the life of the object; the old value comes back after it.
class ScopedVariable {
  public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t old[MAX_PATH * 2] = {};
        const DWORD length = GetEnvironmentVariableW(name, old, MAX_PATH * 2);
        had_ = length > 0 && length < MAX_PATH * 2;
        old_ = old;
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const wchar_t* name_;
    std::wstring old_;
    bool had_ = false;
};

}  // namespace

bool WizardSession::Start(const std::wstring& program, const std::wstring& tmpFolder) {
    program_.reset();
    // The program inherits this process's environment.
    ScopedVariable tmp(L"TMP", tmpFolder);
    ScopedVariable temp(L"TEMP", tmpFolder);
    program_.reset(new testsupport::DrivenProgram(program, L"/Tamsel"));
    return program_->started();
}

bool WizardSession::Running() const {
    return program_ && WaitForSingleObject(program_->handle(), 0) == WAIT_TIMEOUT;
}

HWND WizardSession::Frame() const {
    if (!program_)
        return nullptr;
    for (HWND window : testsupport::VisibleTopWindows(program_->id())) {
        if (GetDlgItem(window, IDC_STEP_DESCRIPTION))
            return window;
    }
    return nullptr;
}

Page WizardSession::CurrentPage(HWND* pageWindow) const {
    if (pageWindow)
        *pageWindow = nullptr;
    HWND frame = Frame();
    if (!frame)
        return Page::None;
    PageSearch search;
    EnumChildWindows(frame, FindPage, reinterpret_cast<LPARAM>(&search));
    if (!search.page)
        return Page::None;
    Page page = Page::Make;
    if (GetDlgItem(search.page, IDC_DISCSET_LIST))
        page = Page::Select;
    else if (GetDlgItem(search.page, IDC_DISC_LIST))
        page = Page::Check;
    else if (GetDlgItem(search.page, IDC_REPORT))
        page = Page::Finish;
    // A page that closed while it was looked at has lost its controls and would pass for the make page. A
    // closing page is hidden before its controls go, so one still shown after the look was whole during it.
    if (!IsWindowVisible(search.page))
        return Page::None;
    if (pageWindow)
        *pageWindow = search.page;
    return page;
}

bool WizardSession::WaitForPage(Page page, DWORD timeoutMs, HWND* pageWindow, HWND notThis) const {
    HWND window = nullptr;
    const bool shown = testsupport::WaitUntil(
        [&] { return !Running() || (CurrentPage(&window) == page && window != notThis); }, timeoutMs);
    if (!shown || CurrentPage(&window) != page || window == notThis)
        return false;
    if (pageWindow)
        *pageWindow = window;
    return true;
}

bool WizardSession::Press(int controlId) const {
    HWND frame = Frame();
    return frame && testsupport::PressButton(frame, controlId);
}

std::wstring WizardSession::FrameText(int controlId) const {
    HWND frame = Frame();
    return frame ? testsupport::ControlText(frame, controlId) : std::wstring();
}

HWND WizardSession::Window(const wchar_t* caption) const {
    if (!program_)
        return nullptr;
    HWND frame = Frame();
    for (HWND window : testsupport::VisibleTopWindows(program_->id())) {
        if (window != frame && testsupport::Text(window) == caption)
            return window;
    }
    return nullptr;
}

HWND WizardSession::WindowWith(int controlId) const {
    if (!program_)
        return nullptr;
    HWND frame = Frame();
    for (HWND window : testsupport::VisibleTopWindows(program_->id())) {
        if (window != frame && GetDlgItem(window, controlId))
            return window;
    }
    return nullptr;
}

bool WizardSession::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    return program_ && program_->WaitForExit(timeoutMs, exitCode);
}

}  // namespace wizardtest
