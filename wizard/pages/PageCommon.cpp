// Helpers the step pages share.
#include "PageCommon.h"

namespace Pages {

std::wstring ReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    if (from.empty())
        return text;
    std::wstring result;
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::wstring::npos; start = at + from.size())
        result.append(text, start, at - start).append(to);
    result.append(text, start, std::wstring::npos);
    return result;
}

int ListColumnWidth(int clientWidth, int widestText, int margin) {
    const int fitted = widestText + margin;
    return clientWidth - 10 > fitted ? clientWidth - 10 : fitted;
}

}  // namespace Pages
