// CHash: SHA-256 from the Windows CryptoAPI, its digest as 64 lower-case hexadecimal digits.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <string>

#include "winutil/Handles.h"

class CHash {
  public:
    CHash() = default;
    virtual ~CHash();
    CHash(const CHash&) = delete;
    CHash& operator=(const CHash&) = delete;

    // Acquires a verify-only AES provider context and a SHA-256 hash object; 0 on failure.
    int Init();
    int AddData(DWORD count, const BYTE* data);
    // Reads the digest; the hash object takes no more data afterwards. The text is unchanged on failure.
    int GetHashString(std::wstring* text);
    // Destroys the hash object and the context; Init may be called again.
    void Release();
    DWORD GetLastError() const { return lastError_; }

    static std::wstring BytesToHexString(const BYTE* bytes, DWORD count);

  private:
    handles::UniqueCryptProvider provider_;
    handles::UniqueCryptHash hash_;  // declared after its provider, so destroyed before it
    DWORD lastError_ = 0;
};
