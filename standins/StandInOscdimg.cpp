// The image-mastering tool. Records its command line; with three or more arguments it takes the last as the
// ISO to write, the one before it as the source folder and the first as the boot image (a "-b" in front of
// it is dropped), and writes an ISO-like file: a header naming the boot image and the source's files, then
// zeros up to [Control] IsoSize bytes when that is larger (IsoSize -1 writes no file). Exits with ExitCode.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "StandInRecord.h"

namespace {

void ListFolder(const std::wstring& folder, std::wstring* text) {
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        *text += folder + L"\\" + name + L"\r\n";
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFolder(folder + L"\\" + name, text);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

int wmain() {
    standin::RecordCall(nullptr, GetCommandLineW());
    const UINT exitCode = standin::ControlNumber(nullptr, L"ExitCode", 0);
    const std::wstring sizeText = standin::ControlText(nullptr, L"IsoSize", L"0");
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc >= 4 && sizeText != L"-1") {
        std::wstring boot = argv[1];
        if (boot.compare(0, 2, L"-b") == 0)
            boot = boot.substr(2);
        const std::wstring source = argv[argc - 2];
        const std::wstring iso = argv[argc - 1];
        std::wstring header = L"ISO\r\nBOOT " + boot + L"\r\n";
        ListFolder(source, &header);
        HANDLE file =
            CreateFileW(iso.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, header.data(), static_cast<DWORD>(header.size() * sizeof(wchar_t)), &written, nullptr);
            LARGE_INTEGER size;
            size.QuadPart = _wcstoi64(sizeText.c_str(), nullptr, 10);
            if (size.QuadPart > static_cast<LONGLONG>(written)) {
                SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
                SetEndOfFile(file);
            }
            CloseHandle(file);
        }
    }
    LocalFree(argv);
    ExitProcess(exitCode);
}
