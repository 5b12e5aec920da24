// CHarlune: parses the command line, switches the log on and runs the one action of a Harlune run.
#pragma once
#include <string>

#include "CmdParams.h"

class CHarlune {
  public:
    CHarlune() = default;
    virtual ~CHarlune() = default;
    CHarlune(const CHarlune&) = delete;
    CHarlune& operator=(const CHarlune&) = delete;

    // The HarluneExitCode of the run.
    int Run(int argc, const wchar_t* const* argv);

  private:
    CCmdParams params_;
};

// The console lines of a run: "処理開始" before and "処理終了 <code>" after.
std::wstring StartLine();
std::wstring EndLine(int result);
// Writes text to standard output: as Unicode to a console window, in the console's code page (or the ANSI
// one when there is no console) to a pipe or file. Nothing happens without a standard output.
void WriteConsoleText(const std::wstring& text);

// The whole program behind wmain: the start line, the run, the end line; returns the exit code.
int HarluneMain(int argc, const wchar_t* const* argv);
