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

// Creates base (when missing) and folders below it so that the returned folder's path has exactly `length`
// characters (base must be shorter by at least 2); empty when they cannot be made.
std::wstring FolderOfLength(const std::wstring& base, size_t length);

// What the log ring holds (LogReader.h).
using logring::LoggedEntries;
using logring::LoggedMessages;

}  // namespace standins
