// The check page's plain functions.
#include "ChkDiscLogic.h"

namespace ChkDiscDlg {

// Packs the ticked discs at the front: of three discs with 0 and 2 ticked it returns {0, 2, 0} and
// count 2, so only the count tells a real index 0 from filler; ticks beyond discCount are dropped.
std::vector<DWORD> MakeTickedIndexes(const std::vector<ListItem>& items, DWORD discCount, DWORD* tickedCount) {
    std::vector<DWORD> indexes(discCount, 0);
    *tickedCount = 0;
    for (const ListItem& item : items) {
        if (item.Ticked && *tickedCount < discCount)
            indexes[(*tickedCount)++] = item.Disc;
    }
    return indexes;
}

}  // namespace ChkDiscDlg
