// The burning engine as the connector starts it: "/F:" and the disc info file's path, unquoted, to the end
// of the command line. Each run N (from 1) records its command line, keeps copies of the info file and of
// the file list it names as "<own file>.<N>.info" and "<own file>.<N>.list", and "writes the disc": every
// listed file is copied to its destination below the folder that [Control] DiscFolder<N>, else DiscFolder,
// names (an entry with no destination, an ISO, keeps its file name there), and every listed folder is made
// there. With HoldUntil it first waits until that file exists, as an engine does while it writes. The exit
// code is ExitCode<N>, else ExitCode, else 0.
#include <windows.h>

#include <string>
#include <vector>

#include "StandInRecord.h"

namespace {

std::wstring Numbered(const std::wstring& base, UINT run, const wchar_t* extension) {
    return base + L"." + std::to_wstring(run) + extension;
}

// Makes every folder of a path below the disc folder, the last one included.
void MakeFolders(const std::wstring& folder) {
    for (size_t i = 0; (i = folder.find(L'\\', i + 1)) != std::wstring::npos;)
        CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
}

bool ReadUtf16(const std::wstring& path, std::wstring* text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = GetFileSize(file, nullptr);
    std::vector<wchar_t> buffer(size / 2 + 1, L'\0');
    DWORD read = 0;
    const bool ok = ReadFile(file, buffer.data(), size, &read, nullptr) && read == size;
    CloseHandle(file);
    if (!ok)
        return false;
    const wchar_t* start = buffer.data();
    size_t units = size / 2;
    if (units > 0 && start[0] == 0xFEFF) {
        ++start;
        --units;
    }
    text->assign(start, units);
    return true;
}

// Copies what the list names into the disc folder; false when an entry cannot be written.
bool WriteDisc(const std::wstring& listText, const std::wstring& discFolder) {
    size_t position = 0;
    while (position < listText.size()) {
        size_t end = listText.find(L"\r\n", position);
        if (end == std::wstring::npos)
            end = listText.size();
        const std::wstring line = listText.substr(position, end - position);
        position = end + 2;
        if (line.empty())
            continue;
        const size_t tab = line.find(L'\t');
        if (tab == std::wstring::npos)
            return false;
        const std::wstring source = line.substr(0, tab);
        std::wstring destination = line.substr(tab + 1);
        if (destination.empty())
            destination = source.substr(source.rfind(L'\\'));
        const std::wstring target = discFolder + destination;
        const DWORD attributes = GetFileAttributesW(source.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            MakeFolders(target);
            continue;
        }
        MakeFolders(target.substr(0, target.rfind(L'\\')));
        if (!CopyFileW(source.c_str(), target.c_str(), FALSE))
            return false;
    }
    return true;
}

}  // namespace

int wmain() {
    const std::wstring commandLine = GetCommandLineW();
    standin::RecordCall(nullptr, commandLine);
    const std::wstring self = standin::ModulePath(nullptr);

    UINT run = 1;
    while (winutil::PathExists(Numbered(self, run, L".info")))
        ++run;
    // A test keeps the engine running until a file of its choice exists (ten minutes at most).
    const std::wstring holdUntil = standin::ControlText(nullptr, L"HoldUntil", L"");
    for (DWORD waited = 0; !holdUntil.empty() && !winutil::PathExists(holdUntil) && waited < 600000; waited += 50)
        Sleep(50);
    const size_t switchAt = commandLine.find(L"/F:");
    const std::wstring infoPath = switchAt == std::wstring::npos ? std::wstring() : commandLine.substr(switchAt + 3);
    CopyFileW(infoPath.c_str(), Numbered(self, run, L".info").c_str(), FALSE);

    wchar_t listPath[MAX_PATH * 2] = {};
    GetPrivateProfileStringW(L"WriteInfo", L"WriteData", L"", listPath, MAX_PATH * 2, infoPath.c_str());
    CopyFileW(listPath, Numbered(self, run, L".list").c_str(), FALSE);

    const std::wstring discFolder = standin::ControlText(
        nullptr, (L"DiscFolder" + std::to_wstring(run)).c_str(), standin::ControlText(nullptr, L"DiscFolder", L"").c_str());
    std::wstring listText;
    if (!discFolder.empty() && (!ReadUtf16(listPath, &listText) || !WriteDisc(listText, discFolder)))
        ExitProcess(standin::ControlNumber(nullptr, L"FailureCode", 1));

    const UINT fallback = standin::ControlNumber(nullptr, L"ExitCode", 0);
    ExitProcess(standin::ControlNumber(nullptr, (L"ExitCode" + std::to_wstring(run)).c_str(), fallback));
}
