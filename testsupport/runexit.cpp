// runexit [--answer N]... [--press ID]... -- program [args]: runs a program, answers its message boxes with
// the given buttons (1 OK, 2 Cancel, 6 Yes, 7 No), presses the given buttons of its windows in order as a
// user would (each once it shows enabled), prints each box and the full signed exit code, and exits 0 when
// the program could be run.
#include <cstdio>
#include <string>
#include <vector>

#include "ProcessRun.h"
#include "TestPaths.h"
#include "WindowDriver.h"

namespace {

constexpr char kUsage[] = "usage: runexit [--answer N]... [--press ID]... -- program [args]\n";
constexpr DWORD kPressWaitMs = 60000;

// Runs the program and presses its buttons; the boxes are answered meanwhile.
int RunAndPress(const std::wstring& program, const std::wstring& args, const std::vector<int>& answers,
                const std::vector<int>& presses) {
    testsupport::DrivenProgram driven(program, args);
    if (!driven.started()) {
        std::fprintf(stderr, "runexit: cannot start %s (error %lu)\n", testsupport::Wide2Utf8(program).c_str(),
                     GetLastError());
        return 1;
    }
    testsupport::BoxWatcher boxes(driven.id());
    boxes.Expect(answers);
    for (int id : presses) {
        const bool pressed = testsupport::WaitUntil(
            [&] {
                for (HWND window : testsupport::VisibleTopWindows(driven.id())) {
                    if (testsupport::PressButton(window, id))
                        return true;
                }
                return WaitForSingleObject(driven.handle(), 0) == WAIT_OBJECT_0;
            },
            kPressWaitMs);
        if (!pressed)
            std::printf("button %d never showed\n", id);
    }
    DWORD code = 0;
    if (!driven.WaitForExit(kPressWaitMs, &code))
        std::printf("still running: ended\n");
    for (const auto& b : boxes.Take()) {
        std::printf("box [%s] %s -> %d\n", testsupport::Wide2Utf8(b.caption).c_str(),
                    testsupport::Wide2Utf8(b.text).c_str(), b.answer);
    }
    std::printf("exit code %d\n", static_cast<int>(code));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testsupport::RunOptions options;
    std::vector<int> presses;
    int i = 1;
    for (; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--") {
            ++i;
            break;
        }
        if (a == L"--answer" && i + 1 < argc) {
            options.answers.push_back(_wtoi(argv[++i]));
        } else if (a == L"--press" && i + 1 < argc) {
            presses.push_back(_wtoi(argv[++i]));
        } else {
            std::fprintf(stderr, kUsage);
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, kUsage);
        return 2;
    }
    std::wstring program = argv[i++];
    std::wstring args;
    for (; i < argc; ++i) {
        if (!args.empty())
            args += L" ";
        std::wstring a = argv[i];
        args += a.find(L' ') != std::wstring::npos ? L"\"" + a + L"\"" : a;
    }
    if (!presses.empty())
        return RunAndPress(program, args, options.answers, presses);
    options.timeoutMs = INFINITE;
    testsupport::RunResult r = testsupport::RunProgram(program, args, options);
    if (!r.started) {
        std::fprintf(stderr, "runexit: cannot start %s (error %lu)\n", testsupport::Wide2Utf8(program).c_str(),
                     GetLastError());
        return 1;
    }
    for (const auto& b : r.boxes) {
        std::printf("box [%s] %s -> %d\n", testsupport::Wide2Utf8(b.caption).c_str(),
                    testsupport::Wide2Utf8(b.text).c_str(), b.answer);
    }
    std::printf("exit code %d\n", r.SignedExit());
    return 0;
}
