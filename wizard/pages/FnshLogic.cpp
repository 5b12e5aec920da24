// The finish page's texts.
#include "FnshLogic.h"

#include "PageCommon.h"
#include "core/services/BrnAppCnctor.h"

namespace FnshDlg {

// Builds the texts of the finish page from the outcome of the make step. MakeView picks an icon, a
// report, a header and three line texts for the result, then writes one line per ticked disc; for
// a failure it asks FailureReason for the line of the disc that stopped. FailureReason returns a
// reference into the texts passed in, so they must outlive it. Nothing is kept between calls.
const std::wstring& FailureReason(const LangIni::FnshData& texts, int detail) {
    // Tested before the classes: 100 is also one of the engine's preparing codes.
    if (detail == kNoBurnEngineDetail)
        return texts.F_F_Info_NoBurnEngine;
    switch (CBrnAppCnctor::ClassifyExitCode(static_cast<DWORD>(detail))) {
        case BRN_EXIT_ABORTED:
        case BRN_EXIT_PREPARING:
            return texts.F_F_Info_Preparing;
        case BRN_EXIT_BURNING:
            return texts.F_F_Info_Burning;
        case BRN_EXIT_VERIFYING:
            return texts.F_F_Info_Verifying;
        case BRN_EXIT_SPLIT_FAILED:
            return texts.F_F_Info_MakingSplitWimFileFailed;
        case BRN_EXIT_ISO_FAILED:
            return texts.F_F_Info_FailedToMakeIso;
        default:
            return texts.F_F_Info_Unknown;
    }
}

bool MakeView(const LangIni::FnshData& texts, int result, const std::wstring& setName, const DiscData* discs,
              DWORD discCount, DWORD tickedCount, const DWORD* tickedIndexes, DWORD discsMade, int detail,
              View* view) {
    // Per result: icon, report, header, and the lines of the discs before, at and after the one that stopped.
    const std::wstring* before;
    const std::wstring* at;
    const std::wstring* after;
    switch (result) {
        case 0:
            view->IconId = kSuccessIconId;
            view->Report = texts.SuccessReport;
            view->Header = texts.S_ResultDetailInfo;
            before = at = after = &texts.S_S_Info;
            break;
        case 1:
            view->IconId = kFailureIconId;
            view->Report = texts.FailureReport;
            view->Header = texts.F_ResultDetailInfo;
            before = &texts.F_S_Info;
            at = &FailureReason(texts, detail);
            after = &texts.F_A_Info;
            break;
        case 2:
            view->IconId = kAbortIconId;
            view->Report = texts.AbortReport;
            view->Header = texts.A_ResultDetailInfo;
            before = &texts.A_S_Info;
            at = after = &texts.A_A_Info;
            break;
        default:
            // An unknown result leaves the view as it was, because nothing has been written to it
            // yet.
            return false;
    }
    view->Report = Pages::ReplaceAll(view->Report, L"%DiscSetName%", setName);
    view->Lines.clear();
    // Positions count ticked discs, not entries of the disc array. With four ticked discs and
    // discsMade 2, positions 0 and 1 take the before text, position 2 the at text and position 3
    // the after text.
    for (DWORD position = 0; position < tickedCount && tickedIndexes; ++position) {
        const DWORD index = tickedIndexes[position];
        // A skipped index still uses up its position, so the lines that follow keep their own
        // text.
        if (!discs || index >= discCount)
            continue;
        const std::wstring& line = position < discsMade ? *before : position == discsMade ? *at : *after;
        view->Lines += Pages::ReplaceAll(line, L"%DiscName%", discs[index].Name) + L"\r\n";
    }
    return true;
}

}  // namespace FnshDlg
