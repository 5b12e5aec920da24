// The check page's decisions, apart from its window: the ticked-index array and the tick count a click on
// a check box leads to.
#pragma once
#include <windows.h>

#include <vector>

namespace ChkDiscDlg {

// One list item: whether it is ticked, and its item data (the disc's index).
struct ListItem {
    bool Ticked;
    DWORD Disc;
};

// The array Next hands on: discCount entries, zero-filled, whose first *tickedCount entries are the discs
// of the ticked items in list order.
std::vector<DWORD> MakeTickedIndexes(const std::vector<ListItem>& items, DWORD discCount, DWORD* tickedCount);
// The list view toggles a clicked check box only after telling the page, so the count is predicted.
DWORD TickedCountAfterBoxClick(DWORD tickedNow, bool clickedItemTickedNow);

}  // namespace ChkDiscDlg
