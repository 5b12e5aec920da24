// The desktop pieces Wine lacks, for tests: the stand-in shell holding the shell window, the shell's
// AutoPlay query sent from another process, and a ".htm" association with the stand-in viewer.
#pragma once
#include <windows.h>

#include <string>

#include "StandIns.h"
#include "core/services/DesktopStarter.h"

namespace standins {

// The stand-in shell; its window is the desktop's shell window while this object lives.
class RunningShell {
  public:
    RunningShell() = default;
    ~RunningShell();
    RunningShell(const RunningShell&) = delete;
    RunningShell& operator=(const RunningShell&) = delete;
    // Starts it and waits until GetShellWindow names its window.
    bool Start();
    // Closes its window and waits until the desktop has no shell window again.
    void Stop();
    DWORD Pid() const { return program_.Pid(); }

  private:
    RunningProgram program_;
};

// The answer of window to the shell's "QueryCancelAutoPlay", sent by the stand-in shell from its own
// process; this thread serves its messages meanwhile. 0xFFFFFFFF when the send failed.
DWORD QueryCancelAutoPlayFromShell(HWND window);

// Associates ".htm" (verb open) with a program in HKEY_LOCAL_MACHINE\Software\Classes while this object
// lives, or removes any association there; what was there before is put back.
class HtmAssociation {
  public:
    HtmAssociation();
    ~HtmAssociation();
    HtmAssociation(const HtmAssociation&) = delete;
    HtmAssociation& operator=(const HtmAssociation&) = delete;
    bool Associate(const std::wstring& program);
    bool Remove();

  private:
    bool hadValue_ = false;
    std::wstring previous_;
};

// The "elevated on Vista or later" answer a test chooses; this system's own is always elevated.
class ScriptedElevation : public ElevationState {
  public:
    explicit ScriptedElevation(bool elevated) : elevated_(elevated) {}
    bool IsElevatedOnVistaOrLater() const override { return elevated_; }

  private:
    bool elevated_;
};

// Copies the stand-in viewer to path.
bool InstallViewer(const std::wstring& path);

}  // namespace standins
