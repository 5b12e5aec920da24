// Lays out the stand-ins of the outside products for a test: the burning product's folder and registry
// value, the backup product's install folder, running stand-in programs, and what the stand-ins recorded.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "LogReader.h"
#include "winutil/Handles.h"

namespace standins {

constexpr wchar_t kBurnKey[] = L"SOFTWARE\\Orvelle\\Quillan";
constexpr wchar_t kBackupKey[] = L"Software\\Orvelle\\Zarvik";

// Copies the engine, the auxiliary program and the interface library into folder and points the burning
// product's registry value at folderValue (the folder as the registry should hold it). The library is the
// one of the programs under test (testsupport::ProgramPath), which is this build's in an in-process test.
bool InstallBurningProduct(const std::wstring& folder, const std::wstring& folderValue);
// Points the backup product's registry value at folder.
bool SetBackupProductFolder(const std::wstring& folder);
// Removes both products' registry keys.
void RemoveProducts();

// Writes "<file>.ctl" [Control] key=value.
bool Control(const std::wstring& file, const std::wstring& key, const std::wstring& value);
// The lines a stand-in recorded in "<file>.calls".
std::vector<std::wstring> Calls(const std::wstring& file);

// A stand-in program started by the test and killed when this object ends.
class RunningProgram {
  public:
    RunningProgram() = default;
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    // Starts program args; with a window wanted, waits until it shows one (visible or not).
    bool Start(const std::wstring& program, const std::wstring& args, bool waitForWindow);
    // Starts the mutex holder (a copy of it at holderPath) and waits until every name exists.
    bool StartHolder(const std::wstring& holderPath, const std::wstring& names);
    void Stop();
    DWORD Pid() const { return process_.ProcessId; }
    HWND Window() const;

  private:
    handles::ProcessHandles process_;
};

// Calls of a stand-in program that hang until the test lets them end, recording their starts and ends. The
// object lets them end at the latest when it ends, so that none outlives the test's folders.
class HangingCalls {
  public:
    HangingCalls(const std::wstring& program, const std::wstring& release) : program_(program), release_(release) {}
    ~HangingCalls() { Release(); }
    HangingCalls(const HangingCalls&) = delete;
    HangingCalls& operator=(const HangingCalls&) = delete;
    // Runs whose command line holds `when` hang from now on.
    bool Hang(const std::wstring& when);
    // Lets them end and waits until every call begun has ended; false when one has not within a minute.
    bool Release();
    // The command lines of the calls begun, in order.
    std::vector<std::wstring> Begun() const;
    bool Began(const std::wstring& commandLine) const;
    size_t Count(const std::wstring& commandLine) const;

  private:
    bool AllEnded() const;

    std::wstring program_;
    std::wstring release_;
};

// Creates base (when missing) and folders below it so that the returned folder's path has exactly `length`
// characters (base must be shorter by at least 2); empty when they cannot be made.
std::wstring FolderOfLength(const std::wstring& base, size_t length);

// What the log ring holds (LogReader.h).
using logring::LoggedEntries;
using logring::LoggedMessages;

}  // namespace standins
