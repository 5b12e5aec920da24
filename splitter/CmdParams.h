// CCmdParams: Harlune's command line, one action and its "/key:value" options, each at most once.
#pragma once
#include <string>
#include <vector>

enum HarluneAction : int { kActionNone = 0, kActionSplit = 1, kActionMerge = 2, kActionCheck = 3 };

class CCmdParams {
  public:
    CCmdParams() = default;
    virtual ~CCmdParams() = default;

    // Parses argv[1..argc-1]; returns the error flag (non-zero: the command line is invalid, also when a file
    // or folder value other than the log's names a stream or is in the NT spelling). Every file and folder
    // value is kept as a full path.
    int Parse(int argc, const wchar_t* const* argv);
    // "all" gives [0], "N" gives [N], "A-B" gives the two in ascending order; 0 when the value is invalid.
    static int ParseIndex(const std::wstring& value, std::vector<unsigned>* list);

    int GetAction() const { return action_; }
    std::wstring GetWimFile() const { return wimFile_; }
    std::wstring GetSplitDir() const { return splitDir_; }
    std::wstring GetHashFile() const { return hashFile_; }
    std::wstring GetSplitFile() const { return splitFile_; }
    std::wstring GetWimDir() const { return wimDir_; }
    std::wstring GetLogFile() const { return logPath_; }
    // The "/log" value as typed: its NT spelling no longer shows in its full path.
    std::wstring GetLogFileAsGiven() const { return logAsGiven_; }
    std::wstring GetParameterString() const { return parameters_; }
    void GetIndexArray(std::vector<unsigned>* list) const { *list = indexes_; }

    unsigned m_logLevel = 1;

  private:
    int error_ = 0;
    int action_ = kActionNone;
    std::wstring wimFile_;
    std::wstring splitDir_;
    std::vector<unsigned> indexes_;
    std::wstring hashFile_;
    std::wstring splitFile_;
    std::wstring wimDir_;
    std::wstring logPath_;
    std::wstring logAsGiven_;
    bool actionGiven_ = false;
    bool wimFileGiven_ = false;
    bool splitDirGiven_ = false;
    bool indexGiven_ = false;
    bool hashFileGiven_ = false;
    bool splitFileGiven_ = false;
    bool wimDirGiven_ = false;
    bool logGiven_ = false;
    bool logLevelGiven_ = false;
    std::wstring parameters_;
};

// True when every character is a digit 0-9; the empty text counts as true.
bool IsNumber(const std::wstring& text);
