// The image splitter as the wizard runs it: "/Split /WimFile:<image> /SplitDir:<folder> /index:<n>
// [/HashFile:<file>] /log:<file>". Each run N (from 1) records its command line and writes, named as the
// splitter names them, the piece <n> into the split folder, the piece's info file beside it and, when
// asked, the hash file. Like the splitter it writes nothing and exits with 10 when one of them exists
// already. The piece is as long as the splitter's piece <n> of the image (sparse past a short text that
// names it); its info file holds the splitter's four keys, with a stand-in whole-image hash that follows
// the image's size and first bytes. [Control] Writes<N>, else Writes: "all" (the default), "piece" (the
// piece only, as a run that fails midway leaves it) or "none"; ExitCode<N>, else ExitCode, else 0; Size<N>,
// Index<N>, SplitNum<N>, BaseWimHash<N> (else without the number) replace the piece's size and the info
// file's values; HashText<N> (else HashText) replaces the hash file's text before its 0 byte, and "none"
// leaves no hash file.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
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

// A new file of the bytes, then made `size` long when given (sparse past the bytes, or cut).
bool WriteNew(const std::wstring& path, const std::string& bytes, LONGLONG size = -1) {
    handles::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        return false;
    if (size < 0)
        return true;
    LARGE_INTEGER end;
    end.QuadPart = size;
    return SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

// 64 lower-case hexadecimal digits that follow the bytes (FNV-1a, four seeds): not a real digest, but one
// image gives one text and another image another.
std::string Digest(const std::string& bytes) {
    std::string text;
    for (unsigned long long seed = 1; seed <= 4; ++seed) {
        unsigned long long h = 14695981039346656037ull ^ seed;
        for (unsigned char c : bytes)
            h = (h ^ c) * 1099511628211ull;
        char part[17];
        snprintf(part, sizeof part, "%016llx", h);
        text += part;
    }
    return text;
}

// The image's stand-in whole-image hash and its size; size 0 when it cannot be read.
std::string ImageDigest(const std::wstring& image, unsigned long long* size) {
    *size = 0;
    handles::UniqueFile file(CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length = {};
    if (!file || !GetFileSizeEx(file.Get(), &length))
        return Digest(std::string());
    *size = static_cast<unsigned long long>(length.QuadPart);
    std::string head(65536, '\0');
    DWORD got = 0;
    ReadFile(file.Get(), &head[0], static_cast<DWORD>(head.size()), &got, nullptr);
    head.resize(got);
    return Digest(std::to_string(*size) + ":" + head);
}

std::string Narrow(const std::wstring& text) {
    return winutil::WideToBytes(text, CP_ACP);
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

    unsigned long long imageSize = 0;
    const std::string imageHash = ImageDigest(image, &imageSize);
    const unsigned long long pieceCount = PieceCountOf(imageSize, PieceSize);
    const unsigned long long start = index > 0 ? (index - 1) * PieceSize : imageSize;
    const unsigned long long rest = start < imageSize ? imageSize - start : 0;
    const std::wstring size = RunControl(run, L"Size", std::to_wstring(rest < PieceSize ? rest : PieceSize).c_str());
    const std::string baseHash =
        Narrow(RunControl(run, L"BaseWimHash", std::wstring(imageHash.begin(), imageHash.end()).c_str()));
    const std::wstring splitNum = RunControl(run, L"SplitNum", std::to_wstring(pieceCount).c_str());
    const std::wstring infoIndex = RunControl(run, L"Index", std::to_wstring(index).c_str());

    const std::wstring writes = RunControl(run, L"Writes", L"all");
    const std::string name = winutil::WideToBytes(image, CP_UTF8);
    if (writes != L"none")
        WriteNew(piece, "piece " + std::to_string(index) + " of " + name, _wtoi64(size.c_str()));
    if (writes == L"all") {
        WriteNew(info, "[SplitFileInfo]\r\nBaseWimHash=" + baseHash +
                           "\r\nSplitDataHash=" + Digest(imageHash + std::to_string(index)) +
                           "\r\nSplitNum=" + Narrow(splitNum) + "\r\nIndex=" + Narrow(infoIndex) + "\r\n");
        const std::wstring hashText =
            RunControl(run, L"HashText", std::wstring(baseHash.begin(), baseHash.end()).c_str());
        if (!hash.empty() && hashText != L"none")
            WriteNew(hash, Narrow(hashText) + std::string(1, '\0'));
    }
    ExitProcess(static_cast<UINT>(wcstoll(RunControl(run, L"ExitCode", L"0").c_str(), nullptr, 10)));
}
