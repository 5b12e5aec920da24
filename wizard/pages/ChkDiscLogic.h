// The check page's decision apart from its window: the ticked-index array that Next hands on.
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

}  // namespace ChkDiscDlg
