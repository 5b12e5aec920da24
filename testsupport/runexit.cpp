// runexit [--answer N]... -- program [args]: runs a program, answers its message boxes with the given
// buttons (1 OK, 2 Cancel, 6 Yes, 7 No), prints each box and the full signed exit code, and exits 0
// when the program could be run.
#include <cstdio>
#include <string>

#include "ProcessRun.h"
#include "TestPaths.h"

int wmain(int argc, wchar_t** argv) {
    testsupport::RunOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--") {
            ++i;
            break;
        }
        if (a == L"--answer" && i + 1 < argc) {
            options.answers.push_back(_wtoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: runexit [--answer N]... -- program [args]\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: runexit [--answer N]... -- program [args]\n");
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
