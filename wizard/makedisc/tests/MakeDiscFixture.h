// Shared fixture of the disc-making tests: the temporary folder pointed at a folder of the test's own,
// the general exclusion list beside the test program, one disc's step block, and job files as bytes.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DiscSetFixture.h"
#include "makedisc/MakeDisc.h"

namespace makedisctest {

// UTF-16LE bytes of a text, no byte-order mark.
std::string Utf16Le(const std::wstring& text);
// A job file as the burning engine expects it: FF FE, then the text.
std::string JobBytes(const std::wstring& text);
std::string ReadBytes(const std::wstring& path);
// Names in a folder, sorted; "." and ".." left out.
std::vector<std::wstring> NamesIn(const std::wstring& folder);
// The final path of an existing folder, as the wizard reads it from a handle ("\\?\..."); "<none>" when it
// cannot be read.
std::wstring FinalPath(const std::wstring& folder);
// The folder part of a path.
std::wstring FolderOf(const std::wstring& path);

class MakeDiscTest : public discsettest::DiscSetTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The folder TMP and TEMP name during the test.
    std::wstring Temp() const { return dir_ / L"tmp"; }
    // The same by its final path, as the wizard's own folders in it are known.
    std::wstring FinalTemp() const { return FinalPath(Temp()); }
    // Writes the general exclusion list beside the test program (UTF-16LE, CR LF lines).
    void SetGeneralList(const std::vector<std::wstring>& lines);
    void RemoveGeneralList();
    // A step block whose current disc is `disc`, for the given disc type and drive D.
    MkDiscDlgData& Block(const DiscData& disc, int discType);

    MkDiscDlgData block_;
    std::vector<DiscData> discs_;
    DWORD checked_[2] = {1, 0};
    int result_ = 0;
    DWORD made_ = 0;
    int detail_ = 0;

  private:
    std::wstring generalList_;
    std::wstring savedTmp_;
    std::wstring savedTemp_;
    std::wstring savedAppName_;
};

// A Files disc record for a data folder.
DiscData FilesDisc(const std::wstring& folder, int type = TaskType_Files);
// Disc `discNumber` of an Image task of a data folder, as the select page makes it from the task planned now
// for the disc type; a folder that cannot be planned fails the test.
DiscData PlannedImageDisc(const std::wstring& folder, int discType, DWORD discNumber = 0);

}  // namespace makedisctest
