// SHA-256 through the CryptoAPI's AES provider, with failures logged as detail lines.
#include "Hash.h"

#include "Log.h"

namespace {
// CALG_SHA_256; the XP-level headers leave it out, the AES provider of XP SP3 and later knows it.
constexpr ALG_ID kCalgSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;
}  // namespace

CHash::~CHash() {
    Release();
}

// Returns 1 on success. Beginning with Release lets one object hash several inputs in turn: Init,
// AddData for each block, GetHashString, then Init again for the next input.
int CHash::Init() {
    Release();
    if (!CryptAcquireContextW(provider_.Receive(), nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
        // Saved at once, because the release and the logging below make calls that can replace the
        // thread's last error.
        lastError_ = ::GetLastError();
        provider_.Release();  // whatever the call left there is no context
        PrintLogMessage(kLogDetail, kLogError, L"CHash::Init() - CryptAcquireContext() ERROR %#08x %d", lastError_,
                        static_cast<int>(lastError_));
        return 0;
    }
    if (!CryptCreateHash(provider_.Get(), kCalgSha256, 0, 0, hash_.Receive())) {
        lastError_ = ::GetLastError();
        hash_.Release();
        PrintLogMessage(kLogDetail, kLogError, L"CHash::Init() - CryptCreateHash() ERROR %#08x %d", lastError_,
                        static_cast<int>(lastError_));
        // A failed Init leaves neither handle behind, so AddData and GetHashString then fail
        // through their test of hash_.
        Release();
        return 0;
    }
    return 1;
}

int CHash::AddData(DWORD count, const BYTE* data) {
    if (!hash_ || !CryptHashData(hash_.Get(), data, count, 0)) {
        // With no hash object, no system call was made and the thread's last error would be
        // unrelated, so NTE_BAD_HASH is reported.
        lastError_ = hash_ ? ::GetLastError() : static_cast<DWORD>(NTE_BAD_HASH);
        PrintLogMessage(kLogDetail, kLogError, L"CHash::AddData - CryptHashData(() ERROR %#08x %d", lastError_,
                        static_cast<int>(lastError_));
        return 0;
    }
    return 1;
}

int CHash::GetHashString(std::wstring* text) {
    BYTE value[128];
    // Goes in as the buffer's capacity and comes back as the digest's length: 32 bytes for
    // SHA-256, hence 64 digits.
    DWORD size = sizeof value;
    if (!hash_ || !CryptGetHashParam(hash_.Get(), HP_HASHVAL, value, &size, 0)) {
        lastError_ = hash_ ? ::GetLastError() : static_cast<DWORD>(NTE_BAD_HASH);
        PrintLogMessage(kLogDetail, kLogError, L"CHash::GetHashString - ERROR %#08x %d", lastError_,
                        static_cast<int>(lastError_));
        return 0;
    }
    *text = BytesToHexString(value, size);
    return 1;
}

void CHash::Release() {
    // The hash object belongs to the provider context, so it has to go first.
    hash_.Reset();
    provider_.Reset();
}

std::wstring CHash::BytesToHexString(const BYTE* bytes, DWORD count) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(count * 2);
    for (DWORD i = 0; i < count; ++i) {
        // High half first: 0xA7 gives "a", then "7".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}
