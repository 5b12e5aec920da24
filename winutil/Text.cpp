// Text between UTF-16 and the bytes of a code page.
#include "winutil/Text.h"

#include <climits>

namespace winutil {

std::string WideToBytes(const std::wstring& text, UINT codePage) {
    // The conversion functions count in int; a longer text is refused rather than cut.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::string();
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string bytes(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(codePage, 0, text.data(), length, &bytes[0], n, nullptr, nullptr) != n)
        return std::string();
    return bytes;
}

std::wstring BytesToWide(const char* bytes, size_t length, UINT codePage) {
    if (!bytes || length == 0 || length > static_cast<size_t>(INT_MAX))
        return std::wstring();
    const int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), &text[0], n) != n)
        return std::wstring();
    return text;
}

}  // namespace winutil
