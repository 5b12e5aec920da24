// The image splitter as the wizard runs it: "/Split /WimFile:<image> /SplitDir:<folder> /index:<n>
// [/HashFile:<file>] /log:<file>". Each run N (from 1) records its command line and writes, named as the
// splitter names them, the piece <n> into the split folder, the piece's info file beside it and, when
// asked, the hash file. Like the splitter it writes nothing and exits with 10 when one of them exists
// already. [Control] Writes<N>, else Writes: "all" (the default), "piece" (the piece only, as a run that
// fails midway leaves it) or "none"; ExitCode<N>, else ExitCode, else 0.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

#include <string>
#include <vector>

#include "PieceNaming.h"
#include "StandInRecord.h"

namespace {

constexpr UINT kOutputExists = 10;

// The value of "/<name>:" among the arguments, or empty.
std::wstring Value(const std::vector<std::wstring>& arguments, const std::wstring& name) {
    const std::wstring prefix = L"/" + name + L":";
    for (const std::wstring& argument : arguments) {
        if (_wcsnicmp(argument.c_str(), prefix.c_str(), prefix.size()) == 0)
            return argument.substr(prefix.size());
    }
    return std::wstring();
}

std::wstring RunControl(UINT run, const wchar_t* key, const wchar_t* defaultText) {
    const std::wstring numbered = key + std::to_wstring(run);
    return standin::ControlText(nullptr, numbered.c_str(), standin::ControlText(nullptr, key, defaultText).c_str());
}

// This run's number: the lines recorded so far, this run's own included.
UINT RunNumber() {
    handles::UniqueFile calls(CreateFileW((standin::ModulePath(nullptr) + L".calls").c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    UINT lines = 0;
    char buffer[4096];
    DWORD got = 0;
    while (calls && ReadFile(calls.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i)
            lines += buffer[i] == '\n';
    }
    return lines;
}

bool WriteNew(const std::wstring& path, const std::string& bytes) {
    handles::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

int wmain() {
    standin::RecordCall(nullptr, GetCommandLineW());
    const UINT run = RunNumber();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> arguments;
    for (int i = 1; argv && i < argc; ++i)
        arguments.push_back(argv[i]);
    LocalFree(argv);

    const std::wstring image = Value(arguments, L"WimFile");
    const unsigned index = static_cast<unsigned>(wcstoul(Value(arguments, L"index").c_str(), nullptr, 10));
    const std::wstring piece = MakeSplitFilePath(image, Value(arguments, L"SplitDir"), index);
    const std::wstring info = MakeInfFilePath(piece);
    const std::wstring hash = Value(arguments, L"HashFile");
    for (const std::wstring& path : {piece, info, hash}) {
        if (!path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            ExitProcess(kOutputExists);
    }

    const std::wstring writes = RunControl(run, L"Writes", L"all");
    const std::string name = winutil::WideToBytes(image, CP_UTF8);
    if (writes != L"none")
        WriteNew(piece, "piece " + std::to_string(index) + " of " + name);
    if (writes == L"all") {
        WriteNew(info, "info of piece " + std::to_string(index));
        if (!hash.empty())
            WriteNew(hash, "hash of " + name);
    }
    ExitProcess(static_cast<UINT>(wcstoll(RunControl(run, L"ExitCode", L"0").c_str(), nullptr, 10)));
}
