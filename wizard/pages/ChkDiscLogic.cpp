// The check page's plain functions.
#include "ChkDiscLogic.h"

namespace ChkDiscDlg {

std::vector<DWORD> MakeTickedIndexes(const std::vector<ListItem>& items, DWORD discCount, DWORD* tickedCount) {
    std::vector<DWORD> indexes(discCount, 0);
    *tickedCount = 0;
    for (const ListItem& item : items) {
        if (item.Ticked && *tickedCount < discCount)
            indexes[(*tickedCount)++] = item.Disc;
    }
    return indexes;
}

DWORD TickedCountAfterBoxClick(DWORD tickedNow, bool clickedItemTickedNow) {
    if (clickedItemTickedNow)
        return tickedNow > 0 ? tickedNow - 1 : 0;
    return tickedNow + 1;
}

}  // namespace ChkDiscDlg
