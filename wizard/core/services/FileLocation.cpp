// Data and help file lookup.
#include "FileLocation.h"

#include <cwchar>

#include "core/common/Common.h"
#include "core/common/Log.h"
#include "Utilities.h"
#include "winutil/Files.h"
#include "winutil/Paths.h"

namespace {

// The file, section or key may be missing: each gives an empty string, the same as an empty entry.
// The buffer holds MAX_PATH characters and the terminating 0; a longer value is cut there.
std::wstring ReadIndexValue(const std::wstring& indexFile, const wchar_t* section, const std::wstring& key) {
    wchar_t value[MAX_PATH + 1] = {};
    GetPrivateProfileStringW(section, key.c_str(), L"", value, MAX_PATH + 1, indexFile.c_str());
    return value;
}

// The text before the last "\": the language candidates are spelt from it as the index file's folder
// names them, an empty segment and all.
std::wstring FolderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L'\\');
    // A path without a backslash gives an empty folder, and a candidate built from it then starts
    // at the current drive's root.
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

bool ProgramFolder(HMODULE module, std::wstring* folder) {
    return Orvelle::Vessa::Common::GetModuleFolderPath(module, folder) == ERROR_SUCCESS;
}

// Logs under the caller's name, so the entry shows which lookup lacked the install folder. The
// folder is trimmed because callers append "\" and a file name themselves.
bool InstallFolder(const wchar_t* functionName, std::wstring* folder) {
    if (!GetBkupAppInstFolderPath(folder)) {
        Log(functionName);
        return false;
    }
    *folder = TrimBackslashes(*folder);
    return true;
}

}  // namespace

std::wstring TrimBackslashes(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L'\\');
    // Empty text or backslashes alone end here; going on with npos would make substr throw.
    if (first == std::wstring::npos)
        return std::wstring();
    // For "\de\" the first other character is at 1 and the last at 2, so the length is 2 - 1 + 1 =
    // 2, giving "de".
    return text.substr(first, text.find_last_not_of(L'\\') - first + 1);
}

// Candidates are spelt index folder, subFolder if any, language folder, file name. With UI
// language 0x0407, the entry 0x0407=de and subFolder "Help", the file is sought in "Help\de" below
// the index file's folder.
bool GetLangFolderFilePath(const std::wstring& fileName,
                           std::wstring* path,
                           const std::wstring& indexFilePath,
                           const wchar_t* subFolder) {
    if (!winutil::FileExists(indexFilePath))
        return false;
    wchar_t languageKey[16];
    swprintf(languageKey, 16, L"0x%04x", static_cast<unsigned>(GetUserDefaultUILanguage()));
    const std::wstring indexFolder = FolderOf(indexFilePath);
    // Default is tried not only when the language has no entry, but also when its folder lacks the
    // file.
    for (const std::wstring& key : {std::wstring(languageKey), std::wstring(L"Default")}) {
        const std::wstring language = TrimBackslashes(ReadIndexValue(indexFilePath, L"Folder", key));
        std::wstring candidate = indexFolder + L"\\";
        if (subFolder && *subFolder)
            candidate += std::wstring(subFolder) + L"\\";
        // A key without a value leaves two backslashes in a row, which Windows reads as one, so
        // the file is then sought without a language folder.
        candidate += language + L"\\" + fileName;
        if (winutil::FileExists(candidate)) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

// The first hit wins: beside the program, then through the program folder's index, then through
// the install folder's. A file beside the program therefore hides its language versions, and the
// install folder is not read unless both earlier places fail.
bool GetTargetFilePathInBkupApp(HMODULE module,
                                const wchar_t* subFolder,
                                const std::wstring& fileName,
                                std::wstring* path) {
    if (!module || fileName.empty() || !path) {
        Log(L"GetTargetFilePathInBkupApp");
        return false;
    }
    // Without the program's own folder the candidates would fall to the current drive's root.
    std::wstring programFolder;
    if (!ProgramFolder(module, &programFolder)) {
        Log(L"GetTargetFilePathInBkupApp");
        return false;
    }
    const std::wstring beside = winutil::PathInFolder(programFolder, fileName);
    if (winutil::FileExists(beside)) {
        *path = beside;
        return true;
    }
    if (GetLangFolderFilePath(fileName, path, winutil::PathInFolder(programFolder, L"Language.ini"), subFolder))
        return true;
    std::wstring installFolder;
    if (!InstallFolder(L"GetTargetFilePathInBkupApp", &installFolder))
        return false;
    return GetLangFolderFilePath(fileName, path, installFolder + L"\\Language.ini", subFolder);
}

bool GetHelpFilePath(DWORD topic, std::wstring* path) {
    if (!path) {
        Log(L"GetHelpFilePath");
        return false;
    }
    HMODULE self = GetModuleHandleW(nullptr);
    wchar_t topicKey[16];
    swprintf(topicKey, 16, L"%u", static_cast<unsigned>(topic));
    // Only the page's name comes from the index. The page itself goes through the full search
    // again, so a name from the install folder's index can still be found beside the program. A
    // topic whose page is missing falls back to Default.
    auto tryIndex = [&](const std::wstring& helpIndex) {
        if (!winutil::FileExists(helpIndex))
            return false;
        for (const std::wstring& key : {std::wstring(topicKey), std::wstring(L"Default")}) {
            const std::wstring name = ReadIndexValue(helpIndex, L"Help", key);
            if (!name.empty() && GetTargetFilePathInBkupApp(self, L"Help", name, path))
                return true;
        }
        return false;
    };
    std::wstring programFolder;
    if (ProgramFolder(self, &programFolder) && tryIndex(winutil::PathInFolder(programFolder, L"Help.ini")))
        return true;
    std::wstring installFolder;
    if (!InstallFolder(L"GetHelpFilePath", &installFolder)) {
        // The lookups leave *path alone when they fail, so a value the caller passed in has to be
        // removed here.
        path->clear();
        return false;
    }
    if (tryIndex(installFolder + L"\\Help.ini"))
        return true;
    path->clear();
    return false;
}
