// What the step pages share: placeholder replacement and the width of a one-column list.
#pragma once
#include <windows.h>

#include <string>

namespace Pages {

// Every occurrence of `from`, compared case-sensitively, replaced by `to`.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to);
// The column of a one-column list: the larger of the client width less 10 pixels and the widest text plus
// the margin.
int ListColumnWidth(int clientWidth, int widestText, int margin);

}  // namespace Pages
