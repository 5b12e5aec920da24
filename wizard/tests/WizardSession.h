// Brenlow.exe run as a user meets it: started with a temporary folder of its own, its frame and current
// page told apart from outside, the frame's buttons pressed by id. Message boxes are left to a BoxWatcher.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "WindowDriver.h"

namespace wizardtest {

enum class Page { None, Select, Check, Make, Finish };

class WizardSession {
  public:
    // Starts "program /Tamsel" with TMP and TEMP naming tmpFolder; the program ends with the session.
    bool Start(const std::wstring& program, const std::wstring& tmpFolder);
    DWORD Pid() const { return program_ ? program_->id() : 0; }
    bool Running() const;

    // The frame: the process's visible top-level window that holds the step description; null when none.
    HWND Frame() const;
    // The page in the frame's step area and which one it is.
    Page CurrentPage(HWND* page = nullptr) const;
    // Waits until `page` shows in a window other than `notThis`; false when the time is up or the program
    // ended.
    bool WaitForPage(Page page, DWORD timeoutMs, HWND* pageWindow = nullptr, HWND notThis = nullptr) const;
    // Presses a frame button as a user would (refused while it, or the frame, cannot be used).
    bool Press(int controlId) const;
    std::wstring FrameText(int controlId) const;
    // A visible top-level window of the process, other than the frame, with this caption; null when none.
    HWND Window(const wchar_t* caption) const;
    // A visible top-level window of the process, other than the frame, that holds the control.
    HWND WindowWith(int controlId) const;
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode);
    void Kill() { program_.reset(); }

  private:
    std::unique_ptr<testsupport::DrivenProgram> program_;
};

}  // namespace wizardtest
