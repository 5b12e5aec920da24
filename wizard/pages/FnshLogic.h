// What the finish page shows for the outcome of the make step: icon, report line, header and one line per
// ticked disc.
#pragma once
#include <windows.h>

#include <string>

#include "core/discset/TamselSet.h"
#include "core/ini/LangIni.h"

namespace FnshDlg {

// Icon resources of the three outcomes.
constexpr int kSuccessIconId = 30;
constexpr int kFailureIconId = 29;
constexpr int kAbortIconId = 28;
// The make step's detail for a burning engine that could not be started.
constexpr int kNoBurnEngineDetail = 100;

struct View {
    int IconId = 0;
    std::wstring Report;
    std::wstring Header;
    std::wstring Lines;  // one line per ticked disc, each ended by CR LF
};

// The line text of the disc that failed, chosen by the make step's detail.
const std::wstring& FailureReason(const LangIni::FnshData& texts, int detail);
// The view of a make-step result (0 success, 1 failure, 2 aborted); false for any other result. The discs
// are taken at tickedIndexes[0 .. tickedCount - 1]; an index outside the disc array gives no line.
bool MakeView(const LangIni::FnshData& texts, int result, const std::wstring& setName, const DiscData* discs,
              DWORD discCount, DWORD tickedCount, const DWORD* tickedIndexes, DWORD discsMade, int detail,
              View* view);

}  // namespace FnshDlg
