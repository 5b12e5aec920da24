// Finds the wizard's data and help files: beside the program, or in a language folder named by
// "Language.ini" below the program's folder or the backup product's install folder.
#pragma once
#include <windows.h>

#include <string>

// subFolder may be null; it applies only to language folders. On failure *path is left as it was.
bool GetTargetFilePathInBkupApp(HMODULE module,
                                const wchar_t* subFolder,
                                const std::wstring& fileName,
                                std::wstring* path);
// One lookup through one "Language.ini": the user's UI language first, then Default.
bool GetLangFolderFilePath(const std::wstring& fileName,
                           std::wstring* path,
                           const std::wstring& indexFilePath,
                           const wchar_t* subFolder);
// The help file of a topic through "Help.ini"; on failure *path is emptied.
bool GetHelpFilePath(DWORD topic, std::wstring* path);

// Removes backslashes at both ends.
std::wstring TrimBackslashes(const std::wstring& text);
