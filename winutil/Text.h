// Text between UTF-16 and the bytes of a code page: ANSI for logs, hash and info files and the console,
// UTF-8 where a file says so.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

namespace winutil {

// The text as bytes of the code page (CP_ACP, CP_THREAD_ACP, CP_UTF8, a console's page ...); empty when
// the text is empty or cannot be converted.
std::string WideToBytes(const std::wstring& text, UINT codePage);
// The bytes of the code page as UTF-16 text; empty when there are none or they cannot be converted.
std::wstring BytesToWide(const char* bytes, size_t length, UINT codePage);
inline std::wstring BytesToWide(const std::string& bytes, UINT codePage) {
    return BytesToWide(bytes.data(), bytes.size(), codePage);
}

}  // namespace winutil
