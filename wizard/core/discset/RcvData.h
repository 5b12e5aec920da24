// The recovery data of an image task and its plan: which files, image pieces included, go on which disc.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace TamselSet {

// What a plan is made with: the disc type's writable size and the recovery-data settings, all in bytes.
struct RcvDataSettings {
    ULONGLONG WritableSize = 0;
    ULONGLONG PieceSize = 0;
    ULONGLONG PieceInfoSize = 0;
    ULONGLONG HashFileSize = 0;
    std::wstring HashFileName;  // empty: no hash file travels with the first piece
    std::wstring ImageInfo32;   // the information file's accepted kinds; both empty: any
    std::wstring ImageInfo64;
    std::wstring PieceFolder;    // where the pieces are made, as winutil::TrimmedFolder gives it
    DWORD PieceFolderError = 0;  // why there is no piece folder
    std::wstring ActIniPath;     // only names the settings in a log line
};

// The settings of this run for a disc type: the action INI's values read at start-up and the system's
// temporary folder.
RcvDataSettings RcvDataSettingsFor(int discType, const std::wstring& actIniPath);

// A plan of recovery data, or why there is none.
struct RcvDataPlan {
    bool Planned = false;
    bool ItemOverDisc = false;  // not planned because one item is larger than the disc
    DWORD FileCount = 0;
    std::vector<std::vector<std::wstring>> Discs;  // the paths on each disc, in planning order
    // The same discs wherever the pieces are made: a file of the recovery data by its path, a file the
    // splitter makes (piece, info file, hash file) by its name alone.
    std::vector<std::vector<std::wstring>> Layouts;
    ULONGLONG RunningTotal = 0;  // bytes planned on the last disc
    ULONGLONG ImageSize = 0;     // the image's size as it was planned

    DWORD DiscCount() const { return static_cast<DWORD>(Discs.size()); }
    // One line per disc, TAB between its paths, LF after each line and one more at the end.
    std::wstring Text() const;
};

// Checks the recovery data in a folder and plans it; shows nothing.
RcvDataPlan GetRcvDataInfo(const std::wstring& folder, const RcvDataSettings& settings);

// Plans one file, or the pieces of the image (extension "wim"), on top of a plan begun by the caller; on
// failure the plan is left empty.
bool ChkFileSizeAndAddRcvDataFileList(const std::wstring& path, const RcvDataSettings& settings, RcvDataPlan* plan);

// The plan of a task's folder for a disc type with this run's settings; an item larger than the disc is
// also told to the user, from the calling thread without an owner window.
RcvDataPlan PlanRcvDataForDisc(const std::wstring& folder, int discType, const std::wstring& actIniPath);

// Shown when a single planned item is larger than the disc.
constexpr wchar_t kOversizeMessage[] =
    L"The size of one file in the specified folder is over the writable size of the disc.";

}  // namespace TamselSet
