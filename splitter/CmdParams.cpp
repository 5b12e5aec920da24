// Parses Harlune's command line: keys compared without regard to case, values after the first colon.
#include "CmdParams.h"

#include <cwchar>

#include "RunFiles.h"
#include "winutil/Paths.h"

namespace {

bool SameKey(const std::wstring& a, const wchar_t* b) {
    return _wcsicmp(a.c_str(), b) == 0;
}

// Signed with an automatic base (a leading 0 is octal), as the values have always been read; beyond the
// 32-bit range it gives the largest value.
long ReadNumber(const std::wstring& text) {
    return std::wcstol(text.c_str(), nullptr, 0);
}

// A non-empty run of digits that reads as a number other than 0.
bool NonZeroNumber(const std::wstring& text, long* value) {
    if (text.empty() || !IsNumber(text))
        return false;
    *value = ReadNumber(text);
    return *value != 0;
}

}  // namespace

bool IsNumber(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return true;
}

int CCmdParams::ParseIndex(const std::wstring& value, std::vector<unsigned>* list) {
    if (SameKey(value, L"all")) {
        list->push_back(0);
        return 1;
    }
    size_t dash = value.find(L'-');
    long first = 0;
    if (dash == std::wstring::npos || dash == 0) {
        if (!NonZeroNumber(value, &first))
            return 0;
        list->push_back(static_cast<unsigned>(first));
        return 1;
    }
    long second = 0;
    if (!NonZeroNumber(value.substr(0, dash), &first) || !NonZeroNumber(value.substr(dash + 1), &second))
        return 0;
    list->push_back(static_cast<unsigned>(first < second ? first : second));
    list->push_back(static_cast<unsigned>(first < second ? second : first));
    return 1;
}

int CCmdParams::Parse(int argc, const wchar_t* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (!parameters_.empty())
            parameters_ += L" ";
        parameters_ += argv[i];
    }
    for (int i = 1; i < argc; ++i) {
        std::wstring argument = argv[i];
        size_t colon = argument.find(L':');
        std::wstring key = argument.substr(0, colon);
        std::wstring value = colon == std::wstring::npos ? std::wstring() : argument.substr(colon + 1);

        int action = kActionNone;
        if (SameKey(key, L"/Split") || SameKey(key, L"/S"))
            action = kActionSplit;
        if (SameKey(key, L"/Merge") || SameKey(key, L"/M"))
            action = kActionMerge;
        if (SameKey(key, L"/Check") || SameKey(key, L"/C"))
            action = kActionCheck;
        if (action != kActionNone) {
            if (!value.empty() || actionGiven_)
                error_ = 1;
            actionGiven_ = true;
            action_ = action;
            continue;
        }

        if (value.empty())
            error_ = 1;
        struct Option {
            const wchar_t* key;
            bool* given;
            std::wstring* field;
        };
        const Option options[] = {
            {L"/WimFile", &wimFileGiven_, &wimFile_},    {L"/SplitDir", &splitDirGiven_, &splitDir_},
            {L"/HashFile", &hashFileGiven_, &hashFile_}, {L"/SplitFile", &splitFileGiven_, &splitFile_},
            {L"/WimDir", &wimDirGiven_, &wimDir_},       {L"/log", &logGiven_, &logPath_},
            {L"/index", &indexGiven_, nullptr},
        };
        bool known = false;
        for (const Option& option : options) {
            if (!SameKey(key, option.key))
                continue;
            known = true;
            if (*option.given)
                error_ = 1;
            *option.given = true;
            if (option.field) {
                *option.field = value;
            } else if (!ParseIndex(value, &indexes_)) {
                error_ = 1;
            }
        }
        if (known)
            continue;
        if (SameKey(key, L"/loglevel")) {
            if (logLevelGiven_)
                error_ = 1;
            logLevelGiven_ = true;
            long level = 0;
            // A level that is no number keeps the default without making the command line invalid.
            if (NonZeroNumber(value, &level))
                m_logLevel = static_cast<unsigned>(level);
            continue;
        }
        error_ = 1;
    }
    // Made full once, against the current folder (a drive's own for "X:" and "X:name"), before any name is
    // joined to a folder: the log check and the run then mean the same files. Joined as given, ".." would
    // be resolved without the current folder and "X:" taken for the drive's root.
    logAsGiven_ = logPath_;
    for (std::wstring* path : {&wimFile_, &splitDir_, &hashFile_, &splitFile_, &wimDir_, &logPath_}) {
        // A stream name writes into, or reads from, a stream of whatever file the rest names, the user's
        // image too. The log's own value is refused before the log is switched on.
        if (path != &logPath_ && IsNtOrStreamPath(*path))
            error_ = 1;
        *path = winutil::FullPath(*path);
    }
    return error_;
}
