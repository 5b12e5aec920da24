// Brenlow.exe from the first page to the last, as a user drives it, with the stand-ins of the outside
// products: an image set spread over several discs and merged back, files sets with and without the
// bootable ISO route, and what the user meets when preparation or writing fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "LogReader.h"
#include "ProcessRun.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "WindowDriver.h"
#include "WizardSession.h"
#include "core/services/BrnAppCnctor.h"
#include "core/services/StartupChecks.h"
#include "core/services/Utilities.h"
#include "resources/resource.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

using testsupport::TempDir;
using testsupport::Wide2Utf8;
using wizardtest::Page;

namespace {

constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\TestWizardRunStorage";
constexpr DWORD kPageMs = 60000;
constexpr DWORD kDiscMs = 10 * 60 * 1000;
constexpr ULONGLONG kMiB = 1048576;
constexpr const wchar_t* kTypeNames[] = {L"ISO", L"Image", L"Files", L"Files_Bootable"};

bool MakeFolder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteAnsi(const std::wstring& path, const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return testsupport::WriteFileBytes(path, Wide2Utf8(text));
}

// Names below a folder, relative and sorted; folders end with a backslash.
void Walk(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>* names) {
    WIN32_FIND_DATAW found = {};
    const handles::UniqueFind search(FindFirstFileW((root + relative + L"\\*").c_str(), &found));
    if (!search)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = relative + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            names->push_back(path + L"\\");
            Walk(root, path, names);
        } else {
            names->push_back(path);
        }
    } while (FindNextFileW(search.Get(), &found));
}
std::vector<std::wstring> Tree(const std::wstring& root) {
    std::vector<std::wstring> names;
    Walk(root, L"", &names);
    std::sort(names.begin(), names.end());
    return names;
}

bool SameBytes(const std::wstring& a, const std::wstring& b) {
    std::string x, y;
    return testsupport::ReadFileBytes(a, &x) && testsupport::ReadFileBytes(b, &y) && x == y;
}

std::wstring IniValue(const std::wstring& ini, const std::wstring& section, const wchar_t* key) {
    wchar_t value[256] = {};
    GetPrivateProfileStringW(section.c_str(), key, L"<none>", value, 256, ini.c_str());
    return value;
}

// The source of each line of a file list the engine was given (UTF-16LE, TAB between source and target).
std::vector<std::wstring> ListSources(const std::wstring& listCopy) {
    std::string bytes;
    std::vector<std::wstring> sources;
    if (!testsupport::ReadFileBytes(listCopy, &bytes) || bytes.size() < 2)
        return sources;
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(at, end - at);
        if (!line.empty())
            sources.push_back(line.substr(0, line.find(L'\t')));
        at = end + 2;
    }
    return sources;
}

std::wstring FileName(const std::wstring& path) {
    return path.substr(path.rfind(L'\\') + 1);
}

class WizardRun : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        standins::RemoveProducts();
        app_ = dir_ / L"app";
        tmp_ = dir_ / L"tmp";
        data_ = dir_ / L"data";
        discs_ = dir_ / L"discs";
        flags_ = dir_ / L"flags";
        for (const std::wstring& folder : {app_, tmp_, data_, discs_, dir_ / L"state"})
            ASSERT_TRUE(MakeFolder(folder));
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"wizard/Brenlow.exe"), app_ + L"\\Brenlow.exe"));
        ASSERT_TRUE(
            testsupport::CopyFileTo(testsupport::ProgramPath(L"splitter/Harlune.exe"), app_ + L"\\Harlune.exe"));
        state_ = dir_ / L"state\\TamselSetState.ini";
        act_ = {L"[Application]",
                L"SplitWimToolPath=" + app_ + L"\\Harlune.exe",
                L"SplitWimToolSccssExitCodeList=0",
                L"TamselSetStateIni=" + state_,
                L"[OpticalDisc]",
                L"DVD1_Size=2100",
                L"[RecoveryData]",
                std::wstring(L"StorageDrive_RegKey=") + kStorageKey,
                L"StorageDrive_RegValueName=DRV",
                L"WimHashFileName=recovery.hash",
                L"FreeSizeToMakeIsoForBD_GB=1",
                L"ParamForOscdimg=-b%s %s %s",
                L"[SelectDiscSet]",
                L"CanSelectODD=1",
                L"BackButton_Visible=1"};
        ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", L"C"));
        ASSERT_TRUE(WriteAnsi(app_ + L"\\Brenlow_Lang.ini",
                              {L"[Application]",
                               L"AppName=Disc Wizard",
                               L"[GeneralMessage]",
                               L"Msg_ExitApplication=Quit the wizard?",
                               L"Msg_UnknownError=Unknown error.",
                               L"Msg_BurnAppNotInstalled=The burning product is missing.",
                               L"Msg_ConnectAcPower=Connect the AC adapter.",
                               L"Msg_FileLacked=A file is missing.",
                               L"Msg_GettingDriveInfoFailed=The drives cannot be read.",
                               L"Msg_GettingDiscSetInfoFailed=The disc sets cannot be read.",
                               L"[SelectDiscSet]",
                               L"Msg_NoDiscSetData=No disc set.",
                               L"Msg_NoUsableODD=No usable drive.",
                               L"StepDescription=Choose a disc set",
                               L"NextButton=Next",
                               L"BackButton=Back",
                               L"Msg_AlreadyWritten=Every disc of this set is written.",
                               L"[OpticalDisc]",
                               L"DVD1=DVD",
                               L"DVD2=DVD DL",
                               L"BD1=Blu-ray",
                               L"[CheckDisc]",
                               L"StepDescription=Tick the discs",
                               L"NextButton=Next",
                               L"BackButton=Back",
                               L"[MakeDisc]",
                               L"StepDescription=Make the disc",
                               L"NextButton=Write",
                               L"BackButton=Stop",
                               L"Msg_MakingDiscFailed=Writing %DiscName% failed.",
                               L"Msg_MakingSplitWimFileFailed=Splitting the image for %DiscName% failed.",
                               L"Msg_TmpFreeSizeNotEnought=%FreeSize% GB are needed on drive %TmpDrive%.",
                               L"Msg_PrepareDataToMakeDisc=Preparing %DiscName% failed.",
                               L"Msg_MakingIsoFailed=The ISO of %DiscName% failed.",
                               L"[Prepare]",
                               L"Description=Preparing...",
                               L"[Finish]",
                               L"StepDescription=Done",
                               L"SuccessReport=All discs of %DiscSetName% are written.",
                               L"S_S_Info=%DiscName%: written",
                               L"AbortReport=Stopped.",
                               L"A_S_Info=%DiscName%: written",
                               L"A_A_Info=%DiscName%: not written",
                               L"FailureReport=A disc failed.",
                               L"F_S_Info=%DiscName%: written",
                               L"F_A_Info=%DiscName%: not written",
                               L"F_F_Info_Unknown=%DiscName%: failed",
                               L"F_F_Info_NoBurnEngine=%DiscName%: no engine",
                               L"F_F_Info_Preparing=%DiscName%: failed preparing",
                               L"F_F_Info_Burning=%DiscName%: failed writing",
                               L"F_F_Info_Verifying=%DiscName%: failed verifying",
                               L"F_F_Info_MakingSplitWimFileFailed=%DiscName%: split failed",
                               L"F_F_Info_FailedToMakeIso=%DiscName%: ISO failed",
                               L"OkButton=OK"}));
        ASSERT_TRUE(testsupport::WriteUtf16File(app_ + L"\\TamselSet_Exclusion.ini", data_ + L"\\pagefile.sys\r\n"));
        message_ = dir_ / L"message.txt";
        ASSERT_TRUE(testsupport::WriteUtf16File(message_, L"Insert a blank disc for %DiscName%."));

        quillan_ = dir_ / L"Quillan";
        ASSERT_TRUE(standins::InstallBurningProduct(quillan_, quillan_));
        engine_ = quillan_ + L"\\Quilcore.exe";
        aux_ = quillan_ + L"\\Ambrel.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_burnengine.exe"), engine_));
        ASSERT_TRUE(standins::Control(quillan_ + L"\\Quilif.dll", L"Result", L"0"));
        ASSERT_TRUE(standins::Control(quillan_ + L"\\Quilif.dll", L"List", L"E\\tBD-RE drive\\t101,105,201\\n"));
        for (int n = 1; n <= 4; ++n)
            ASSERT_TRUE(standins::Control(engine_, (L"DiscFolder" + std::to_wstring(n)).c_str(),
                                          discs_ + L"\\disc" + std::to_wstring(n)));
        const std::wstring zarvik = dir_ / L"Zarvik";
        ASSERT_TRUE(MakeFolder(zarvik) && MakeFolder(zarvik + L"\\Common"));
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/KVQCmnDlg.dll"),
                                            zarvik + L"\\Common\\KVQCmnDlg.dll"));
        ASSERT_TRUE(standins::SetBackupProductFolder(zarvik));

        // A files folder: files, a sub-folder, an empty folder and an excluded file.
        ASSERT_TRUE(MakeFolder(data_ + L"\\Drivers") && MakeFolder(data_ + L"\\Empty"));
        ASSERT_TRUE(testsupport::WriteFileBytes(data_ + L"\\setup.exe", std::string(5000, 's')));
        ASSERT_TRUE(testsupport::WriteFileBytes(data_ + L"\\Drivers\\audio.sys", "audio"));
        ASSERT_TRUE(testsupport::WriteFileBytes(data_ + L"\\pagefile.sys", "excluded"));
        ASSERT_TRUE(testsupport::WriteFileBytes(data_ + L"\\boot.img", "boot image"));
    }
    void TearDown() override {
        wizard_.Kill();
        boxes_.reset();
        standins::RemoveProducts();
        testsupport::DeleteHklmTree(kStorageKey);
    }

    // A set "Set" of the given task sections, then the action INI.
    void WriteSet(const std::vector<std::wstring>& taskLines) {
        std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Set"};
        lines.insert(lines.end(), taskLines.begin(), taskLines.end());
        ASSERT_TRUE(WriteAnsi(app_ + L"\\TamselSet.ini", lines));
        ASSERT_TRUE(WriteAnsi(app_ + L"\\Brenlow_Act.ini", act_));
    }
    std::vector<std::wstring> FilesTask(const std::wstring& section, int type, const std::wstring& title) {
        return {L"[" + section + L"]",
                L"Title=" + title,
                L"VolumeLabel=TOOLS",
                L"Type=" + std::wstring(kTypeNames[type]),
                L"Folder=" + data_,
                L"Message=" + message_,
                L"BootImg=" + data_ + L"\\boot.img",
                L"BootImgType=1",
                L"Flag=" + flags_ + L"\\" + title + L".flg"};
    }

    bool Start() {
        if (!wizard_.Start(app_ + L"\\Brenlow.exe", tmp_))
            return false;
        boxes_.reset(new testsupport::BoxWatcher(wizard_.Pid()));
        return true;
    }
    // Select and check pages with what they offer (the disc type chosen when given, the check page's items
    // of `untick` unticked), OK on the format attention; on the first make page. On failure the frame's
    // screenshot tells where it stopped.
    bool ToMakePage(HWND* page, const std::wstring& discType = std::wstring(), const std::vector<int>& untick = {}) {
        const char* stop = nullptr;
        HWND select = nullptr;
        HWND check = nullptr;
        if (!wizard_.WaitForPage(Page::Select, kPageMs, &select))
            stop = "no select page";
        else if (!discType.empty() && !ChooseDiscType(select, discType))
            stop = "the disc type is not offered";
        else if (!wizard_.Press(IDC_NEXT))
            stop = "Next refused on the select page";
        else if (!wizard_.WaitForPage(Page::Check, kPageMs, &check))
            stop = "no check page";
        else if (!Untick(check, untick))
            stop = "a disc cannot be unticked";
        else if (!wizard_.Press(IDC_NEXT))
            stop = "Next refused on the check page";
        if (!stop) {
            const DWORD start = GetTickCount();
            while (wizard_.CurrentPage() == Page::Check && GetTickCount() - start < kPageMs) {
                HWND attention = wizard_.Window(L"Disc format");
                if (attention) {
                    PostMessageW(attention, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(attention, IDOK)));
                    break;
                }
                Sleep(30);
            }
            if (wizard_.WaitForPage(Page::Make, kPageMs, page))
                return true;
            stop = "no make page";
        }
        std::string boxes;
        for (const testsupport::SeenBox& box : boxes_->Take())
            boxes += " [" + Wide2Utf8(box.text) + "]";
        DWORD exitCode = 0;
        const bool ended = !wizard_.Running() && wizard_.WaitForExit(0, &exitCode);
        ADD_FAILURE() << stop << "; boxes:" << boxes << (ended ? "; ended with " + std::to_string(exitCode) : "")
                      << "; screenshot "
                      << Wide2Utf8(testsupport::WriteScreenshot(wizard_.Frame(), L"wizard-run-stopped"));
        return false;
    }
    bool Untick(HWND check, const std::vector<int>& items) {
        for (int item : items) {
            if (!testsupport::SetListViewChecked(GetDlgItem(check, IDC_DISC_LIST), item, false))
                return false;
        }
        return true;
    }
    bool ChooseDiscType(HWND select, const std::wstring& text) {
        HWND combo = GetDlgItem(select, IDC_DISCTYPE_COMBO);
        const std::vector<std::wstring> items = testsupport::ItemTexts(combo);
        const auto found = std::find(items.begin(), items.end(), text);
        return found != items.end() && testsupport::SelectItem(combo, static_cast<int>(found - items.begin()));
    }
    // A set of a files task on DVD1, where every set needs one, and the same task as bootable on BD1.
    void WriteBluRaySet(const std::wstring& title) {
        std::vector<std::wstring> tasks = FilesTask(L"Task_DVD1_1_1", 2, title);
        const std::vector<std::wstring> bd = FilesTask(L"Task_BD1_1_1", 3, title);
        tasks.insert(tasks.end(), bd.begin(), bd.end());
        WriteSet(tasks);
    }
    // Next on the make page `page`; waits for the page after i False when none came.
    bool MakeDisc(HWND page, Page* next, HWND* nextWindow) {
        if (!wizard_.Press(IDC_NEXT))
            return false;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kDiscMs && wizard_.Running()) {
            HWND window = nullptr;
            const Page now = wizard_.CurrentPage(&window);
            if (now == Page::Finish || (now == Page::Make && window != page)) {
                *next = now;
                *nextWindow = window;
                return true;
            }
            Sleep(30);
        }
        return false;
    }
    // Next on the make page; the boxes that follow get the answers and must show the texts, with the
    // wizard's caption; then the finish page.
    void MakeDiscThroughBoxes(HWND page, const std::vector<int>& answers, const std::vector<std::wstring>& texts) {
        boxes_->Expect(answers);
        const UINT logBefore = logring::LastIndex();
        Page next = Page::None;
        HWND window = nullptr;
        ASSERT_TRUE(MakeDisc(page, &next, &window));
        ASSERT_EQ(next, Page::Finish);
        const std::vector<testsupport::SeenBox> boxes = Boxes();
        std::string seen;
        for (const testsupport::SeenBox& box : boxes)
            seen += " [" + Wide2Utf8(box.caption) + ": " + Wide2Utf8(box.text) + " -> " + std::to_string(box.answer) +
                    (box.expected ? "" : ", unexpected") + "]";
        // On a mismatch the wizard's own log of the attempt tells which way it went.
        std::string logged;
        for (const auto& entry : logring::LoggedEntries(logBefore))
            logged += "\n  " + Wide2Utf8(entry.first) + ": " + Wide2Utf8(entry.second);
        ASSERT_EQ(boxes.size(), texts.size()) << "boxes:" << seen << "\nwizard log:" << logged;
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, texts[i]);
            // The preparation's size messages are built in, with the program's own caption.
            const bool builtIn = texts[i].find(L"writable size of the disc") != std::wstring::npos;
            EXPECT_EQ(boxes[i].caption, builtIn ? L"Brenlow" : L"Disc Wizard");
            EXPECT_TRUE(boxes[i].expected);
        }
    }
    // The finish page's report and lines; then OK and the wizard's end with 0.
    void Finish(const std::wstring& report, const std::wstring& lines) {
        HWND finish = nullptr;
        ASSERT_TRUE(wizard_.WaitForPage(Page::Finish, kPageMs, &finish));
        EXPECT_EQ(testsupport::ControlText(finish, IDC_REPORT), report);
        EXPECT_EQ(testsupport::ControlText(finish, IDC_DISCLINES), lines);
        ASSERT_TRUE(wizard_.Press(IDC_CENTER));
        DWORD exitCode = 1234;
        ASSERT_TRUE(wizard_.WaitForExit(kPageMs, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
    size_t EngineRuns() const {
        size_t runs = 0;
        for (const std::wstring& line : standins::Calls(engine_))
            runs += line.find(L"/F:") != std::wstring::npos;
        return runs;
    }
    // The frame minimises itself once the engine has started, a moment after the engine's first act: it is
    // hidden, restyled and shown again, and only then waits for the engine with its buttons to be found.
    testing::AssertionResult WaitUntilMinimised(HWND frame) const {
        const auto minimised = [frame] {
            return IsIconic(frame) && IsWindowVisible(frame) &&
                   (GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        };
        if (testsupport::WaitUntil(minimised, kPageMs))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "frame " << (IsWindow(frame) ? "" : "gone, ") << (IsIconic(frame) ? "iconic" : "not iconic") << ", "
               << (IsWindowVisible(frame) ? "visible" : "hidden") << ", ex-style 0x" << std::hex
               << GetWindowLongPtrW(frame, GWL_EXSTYLE) << std::dec << "; page "
               << static_cast<int>(wizard_.CurrentPage()) << "; engine runs " << EngineRuns() << "; wizard "
               << (wizard_.Running() ? "running" : "ended");
    }
    std::vector<testsupport::SeenBox> Boxes() { return boxes_->Take(); }
    // Replaces the action INI line of a key.
    void SetAct(const std::wstring& key, const std::wstring& value) {
        for (std::wstring& line : act_) {
            if (line.compare(0, key.size() + 1, key + L"=") == 0)
                line = key + L"=" + value;
        }
    }

    TempDir dir_;
    std::wstring app_, tmp_, data_, discs_, flags_, state_, message_, quillan_, engine_, aux_;
    std::vector<std::wstring> act_;
    bool removeEngineOnMakePage_ = false;
    wizardtest::WizardSession wizard_;
    std::unique_ptr<testsupport::BoxWatcher> boxes_;
};

// A sparse image over 2 GiB with random data at the start of each piece, and its information files.
bool MakeRecoveryImage(const std::wstring& folder, ULONGLONG size) {
    if (!MakeFolder(folder) ||
        !testsupport::WriteFileBytes(folder + L"\\recovery.inf", "[ImageFileInfo]\r\nImageInfo=Win64\r\n") ||
        !testsupport::WriteFileBytes(folder + L"\\recovery.kq", std::string(4096, 'k')) ||
        !testsupport::WriteFileBytes(folder + L"\\recovery.crc", "crc"))
        return false;
    const handles::UniqueFile file(CreateFileW((folder + L"\\recovery.wim").c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // Under Wine a file extended without writing stays sparse on the host.
    bool ok = true;
    std::string block(kMiB, '\0');
    for (ULONGLONG at = 0; at < size && ok; at += 2048 * kMiB) {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 2654435761u + at / kMiB) >> 13);
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(at);
        DWORD written = 0;
        ok = SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN) &&
             WriteFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
             written == block.size();
    }
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    return ok && SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

TEST_F(WizardRun, ImageSetOverTwoDiscsIsWrittenRecordedAndMergesBackToTheImage) {
    const std::wstring recovery = dir_ / L"Recovery";
    const ULONGLONG imageSize = 2048 * kMiB + 64 * kMiB;  // pieces of 2 GiB and 64 MiB, one per disc
    ASSERT_TRUE(MakeRecoveryImage(recovery, imageSize));
    WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"VolumeLabel=REC_%DiscNum%", L"Type=Image",
              L"Folder=" + recovery, L"Message=" + message_, L"Flag=" + flags_ + L"\\Recovery_%DiscNum%.flg"});
    const std::wstring release = dir_ / L"release";
    ASSERT_TRUE(standins::Control(engine_, L"HoldUntil", release));
    ASSERT_TRUE(Start());

    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page));
    EXPECT_EQ(testsupport::ControlText(page, -1), L"Insert a blank disc for Recovery 1.");
    EXPECT_EQ(wizard_.FrameText(IDC_STEP_DESCRIPTION), L"Make the disc");
    for (int disc = 1; disc <= 2; ++disc) {
        SCOPED_TRACE(disc);
        // Taken while the page shows: the frame is hidden for a moment while it minimises, and is not found then.
        HWND frame = wizard_.Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(wizard_.Press(IDC_NEXT));
        // While the engine runs the frame waits minimised, without a task-bar button.
        const DWORD start = GetTickCount();
        while (EngineRuns() < static_cast<size_t>(disc) && GetTickCount() - start < kDiscMs)
            Sleep(50);
        ASSERT_EQ(EngineRuns(), static_cast<size_t>(disc));
        EXPECT_TRUE(WaitUntilMinimised(frame));
        EXPECT_TRUE(IsIconic(frame));
        const LONG_PTR style = GetWindowLongPtrW(frame, GWL_EXSTYLE);
        EXPECT_TRUE(style & WS_EX_TOOLWINDOW);
        EXPECT_FALSE(style & WS_EX_APPWINDOW);
        ASSERT_TRUE(testsupport::WriteFileBytes(release, ""));
        Page next = Page::None;
        HWND nextWindow = nullptr;
        const DWORD waitStart = GetTickCount();
        while (GetTickCount() - waitStart < kPageMs) {
            next = wizard_.CurrentPage(&nextWindow);
            if (next == Page::Finish || (next == Page::Make && nextWindow != page))
                break;
            Sleep(30);
        }
        DeleteFileW(release.c_str());
        frame = wizard_.Frame();
        EXPECT_FALSE(IsIconic(frame));
        EXPECT_TRUE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_APPWINDOW);
        EXPECT_FALSE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        ASSERT_EQ(next, disc == 1 ? Page::Make : Page::Finish);
        if (disc == 1) {
            EXPECT_EQ(testsupport::ControlText(nextWindow, -1), L"Insert a blank disc for Recovery 2.");
        }
        page = nextWindow;
    }
    Finish(L"All discs of Set are written.", L"Recovery 1: written\r\nRecovery 2: written\r\n");
    EXPECT_TRUE(Boxes().empty());

    // The discs: the information files, the hash file and the first piece on the first, the second piece
    // on the second, each piece with its info file.
    EXPECT_EQ(Tree(discs_ + L"\\disc1"),
              (std::vector<std::wstring>{L"\\recovery.crc", L"\\recovery.hash", L"\\recovery.inf", L"\\recovery.kq",
                                         L"\\recovery.tzr", L"\\recovery.tzr.inf"}));
    EXPECT_EQ(Tree(discs_ + L"\\disc2"), (std::vector<std::wstring>{L"\\recovery.002", L"\\recovery.002.inf"}));
    for (const wchar_t* name : {L"\\recovery.inf", L"\\recovery.kq", L"\\recovery.crc"})
        EXPECT_TRUE(SameBytes(recovery + name, discs_ + L"\\disc1" + name)) << Wide2Utf8(name);
    // The job files in the plan's order.
    std::vector<std::wstring> names;
    for (const std::wstring& source : ListSources(engine_ + L".1.list"))
        names.push_back(FileName(source));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"recovery.inf", L"recovery.kq", L"recovery.crc", L"recovery.hash",
                                                L"recovery.tzr", L"recovery.tzr.inf"}));
    names.clear();
    for (const std::wstring& source : ListSources(engine_ + L".2.list"))
        names.push_back(FileName(source));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"recovery.002", L"recovery.002.inf"}));
    EXPECT_EQ(IniValue(engine_ + L".1.info", L"Option", L"VolumeLabel"), L"REC_1");
    EXPECT_EQ(IniValue(engine_ + L".2.info", L"Option", L"VolumeLabel"), L"REC_2");

    // Merged back one piece per run, the image is the original, byte for byte.
    const std::wstring merged = dir_ / L"merged";
    ASSERT_TRUE(MakeFolder(merged));
    const std::wstring harlune = testsupport::ProgramPath(L"splitter/Harlune.exe");
    // A 2 GiB piece hashed and copied by the 32-bit build under emulation can take minutes on a busy machine.
    testsupport::RunOptions slow;
    slow.timeoutMs = 600000;
    testsupport::RunResult run = testsupport::RunProgram(
        harlune, L"/Merge \"/SplitFile:" + discs_ + L"\\disc1\\recovery.tzr\" \"/WimDir:" + merged + L"\"", slow);
    EXPECT_EQ(run.exitCode, 0u);
    run = testsupport::RunProgram(
        harlune, L"/Merge \"/SplitFile:" + discs_ + L"\\disc2\\recovery.002\" \"/WimDir:" + merged + L"\"", slow);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(SameBytes(recovery + L"\\recovery.wim", merged + L"\\recovery.wim"));
    DeleteFileW((merged + L"\\recovery.wim").c_str());
    for (const wchar_t* piece : {L"\\disc1\\recovery.tzr", L"\\disc2\\recovery.002"})
        DeleteFileW((discs_ + piece).c_str());

    // Recorded: flag files and the state INI; nothing of the wizard's left in its temporary folder.
    EXPECT_TRUE(testsupport::FileExists(flags_ + L"\\Recovery_1.flg"));
    EXPECT_TRUE(testsupport::FileExists(flags_ + L"\\Recovery_2.flg"));
    EXPECT_EQ(IniValue(state_, L"Disc_DVD1_1_1", L"Completed"), L"1");
    EXPECT_EQ(IniValue(state_, L"Disc_DVD1_1_2", L"Completed"), L"1");
    EXPECT_TRUE(Tree(tmp_).empty());

    // The backup product was suspended around each make page, for this process; the exit ends it once more.
    const std::wstring pid = std::to_wstring(wizard_.Pid());
    std::vector<std::wstring> aux = standins::Calls(aux_);
    ASSERT_EQ(aux.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        const std::wstring expected = (i % 2 == 0 ? L"/StartRestSus /ID:" : L"/EndRestSus /ID:") + pid;
        EXPECT_NE(aux[i].find(expected), std::wstring::npos) << Wide2Utf8(aux[i]);
    }
    EXPECT_NE(aux[4].find(L"/EndRestSus /ID:0"), std::wstring::npos) << Wide2Utf8(aux[4]);

    // A second run finds nothing left to make.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(wizard_.WaitForPage(Page::Select, kPageMs));
    boxes_->Expect({IDOK});
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    ASSERT_TRUE(boxes_->WaitForBoxes(1, kPageMs));
    std::vector<testsupport::SeenBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Every disc of this set is written.");
    EXPECT_EQ(wizard_.CurrentPage(), Page::Select);
    // The box disables the frame until it has closed, which takes a moment longer than its answer.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return wizard_.Press(IDC_BACK); }, kPageMs));
    DWORD exitCode = 1234;
    ASSERT_TRUE(wizard_.WaitForExit(kPageMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// Sizes the image file without writing; bytes past its old end read as zeros.
bool ResizeImage(const std::wstring& image, ULONGLONG size) {
    const handles::UniqueFile file(
        CreateFileW(image.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

// The splitter cuts 2 GiB pieces whatever the piece size setting says: with any other, the image's discs
// would not hold the image, so its set is not offered and nothing is made or recorded.
TEST_F(WizardRun, AnImageSetWithAnotherPieceSizeIsNotOffered) {
    const std::wstring recovery = dir_ / L"Recovery";
    ASSERT_TRUE(MakeRecoveryImage(recovery, 2200 * kMiB));
    // One planned piece on a disc that would hold the image.
    SetAct(L"DVD1_Size", L"8000");
    act_.insert(std::find(act_.begin(), act_.end(), L"[RecoveryData]") + 1, L"SplitWimFileSize_MB=3000");
    WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
              L"Message=" + message_, L"Flag=" + flags_ + L"\\Recovery_%DiscNum%.flg"});
    ASSERT_TRUE(Start());
    boxes_->Expect({IDOK});
    ASSERT_TRUE(boxes_->WaitForBoxes(1, kPageMs));
    DWORD exitCode = 1234;
    ASSERT_TRUE(wizard_.WaitForExit(kPageMs, &exitCode));
    EXPECT_EQ(exitCode, 2u);
    const std::vector<testsupport::SeenBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"No disc set.");
    EXPECT_EQ(EngineRuns(), 0u);
    EXPECT_FALSE(testsupport::FileExists(flags_ + L"\\Recovery_1.flg"));
    EXPECT_NE(IniValue(state_, L"Disc_DVD1_1_1", L"Completed"), L"1");
    EXPECT_TRUE(Tree(tmp_).empty());
}

// An image that grew after the select page planned its set: the disc planned for the smaller image would
// carry only the first of the grown image's pieces, so the split fails, Retry fails the same way, and
// nothing is made or recorded.
TEST_F(WizardRun, AnImageThatGrewAfterTheSetWasPlannedIsNotWritten) {
    const std::wstring recovery = dir_ / L"Recovery";
    ASSERT_TRUE(MakeRecoveryImage(recovery, 8 * kMiB));
    SetAct(L"DVD1_Size", L"8000");
    WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
              L"Message=" + message_, L"Flag=" + flags_ + L"\\Recovery_%DiscNum%.flg"});
    ASSERT_TRUE(Start());
    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page));
    ASSERT_TRUE(ResizeImage(recovery + L"\\recovery.wim", 2200 * kMiB));
    MakeDiscThroughBoxes(
        page, {IDRETRY, IDCANCEL},
        {L"Splitting the image for Recovery 1 failed.", L"Splitting the image for Recovery 1 failed."});
    EXPECT_EQ(EngineRuns(), 0u);
    Finish(L"A disc failed.", L"Recovery 1: split failed\r\n");
    EXPECT_FALSE(testsupport::FileExists(flags_ + L"\\Recovery_1.flg"));
    EXPECT_NE(IniValue(state_, L"Disc_DVD1_1_1", L"Completed"), L"1");
    EXPECT_TRUE(Tree(tmp_).empty());
}

// An image rewritten at the same size after its first disc was made: the splitter's second piece carries
// another whole-image hash than the first disc's, so it would never merge with it. The second disc fails its
// split and only the first stays recorded.
TEST_F(WizardRun, AnImageRewrittenAfterItsFirstDiscFailsTheSecond) {
    const std::wstring recovery = dir_ / L"Recovery";
    ASSERT_TRUE(MakeRecoveryImage(recovery, 2048 * kMiB + 64 * kMiB));  // one piece per disc
    WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
              L"Message=" + message_, L"Flag=" + flags_ + L"\\Recovery_%DiscNum%.flg"});
    ASSERT_TRUE(Start());
    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page));
    Page next = Page::None;
    HWND second = nullptr;
    ASSERT_TRUE(MakeDisc(page, &next, &second));
    ASSERT_EQ(next, Page::Make);
    ASSERT_TRUE(testsupport::FileExists(flags_ + L"\\Recovery_1.flg"));
    {
        DWORD written = 0;
        BOOL ok = FALSE;
        {
            const handles::UniqueFile image(CreateFileW((recovery + L"\\recovery.wim").c_str(), GENERIC_WRITE, 0,
                                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(image);
            ok = WriteFile(image.Get(), "rewritten", 9, &written, nullptr);
        }
        ASSERT_TRUE(ok && written == 9);
    }
    MakeDiscThroughBoxes(second, {IDCANCEL}, {L"Splitting the image for Recovery 2 failed."});
    EXPECT_EQ(EngineRuns(), 1u);
    Finish(L"A disc failed.", L"Recovery 1: written\r\nRecovery 2: split failed\r\n");
    EXPECT_FALSE(testsupport::FileExists(flags_ + L"\\Recovery_2.flg"));
    EXPECT_EQ(IniValue(state_, L"Disc_DVD1_1_1", L"Completed"), L"1");
    EXPECT_NE(IniValue(state_, L"Disc_DVD1_1_2", L"Completed"), L"1");
    EXPECT_TRUE(Tree(tmp_).empty());
}

// The hash file goes on the first disc beside the pieces; a splitter that leaves none, or another text in it,
// fails the disc, and nothing is recorded. The splitter stand-in writes the pieces and info files as the
// splitter does.
TEST_F(WizardRun, AHashFileThatIsNotTheRunsFailsItsDisc) {
    const std::wstring recovery = dir_ / L"Recovery";
    ASSERT_TRUE(MakeRecoveryImage(recovery, 8 * kMiB));
    WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
              L"Message=" + message_, L"Flag=" + flags_ + L"\\Recovery_%DiscNum%.flg"});
    const std::wstring splitter = app_ + L"\\Harlune.exe";
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_splitter.exe"), splitter));
    struct Case {
        const char* name;
        const wchar_t* hashText;  // what the stand-in writes before the 0 byte
    };
    const Case cases[] = {
        {"no hash file", L"none"},
        {"garbage", L"garbage"},
        {"another image's hash", L"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW((splitter + L".calls").c_str());
        ASSERT_TRUE(standins::Control(splitter, L"HashText", c.hashText));
        ASSERT_TRUE(Start());
        HWND page = nullptr;
        ASSERT_TRUE(ToMakePage(&page));
        MakeDiscThroughBoxes(page, {IDCANCEL}, {L"Splitting the image for Recovery 1 failed."});
        EXPECT_EQ(standins::Calls(splitter).size(), 1u);
        EXPECT_EQ(EngineRuns(), 0u);
        Finish(L"A disc failed.", L"Recovery 1: split failed\r\n");
        EXPECT_FALSE(testsupport::FileExists(flags_ + L"\\Recovery_1.flg"));
        EXPECT_NE(IniValue(state_, L"Disc_DVD1_1_1", L"Completed"), L"1");
        EXPECT_TRUE(Tree(tmp_).empty());
    }

    // The stand-in's own hash file is the run's: the disc is written with it.
    DeleteFileW((splitter + L".ctl").c_str());
    ASSERT_TRUE(Start());
    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page));
    MakeDiscThroughBoxes(page, {}, {});
    Finish(L"All discs of Set are written.", L"Recovery 1: written\r\n");
    EXPECT_EQ(EngineRuns(), 1u);
    EXPECT_TRUE(testsupport::FileExists(flags_ + L"\\Recovery_1.flg"));
    std::string hash;
    ASSERT_TRUE(testsupport::ReadFileBytes(discs_ + L"\\disc1\\recovery.hash", &hash));
    EXPECT_EQ(hash.size(), 65u);
}

// A companion file of the image that grows on the make page gives a plan of two discs, whose first would hold
// the companion files without the image. The disc is made only from the plan of one disc the set was chosen
// with: it fails, Retry fails the same way, and nothing is made or recorded.
TEST_F(WizardRun, ACompanionFileGrownOnTheMakePageFailsItsDisc) {
    // The first disc holds the information files and the first piece with its info and hash files: 2048 MiB
    // and a few KiB planned, of 2051; 3 MiB more do not fit.
    SetAct(L"DVD1_Size", L"2051");
    int number = 0;
    for (const wchar_t* grown : {L"recovery.kq", L"recovery.crc", L"recovery.inf"}) {
        SCOPED_TRACE(Wide2Utf8(grown));
        const std::wstring recovery = dir_ / (L"Recovery" + std::to_wstring(++number));
        const std::wstring flag = flags_ + L"\\" + grown + L"_%DiscNum%.flg";
        ASSERT_TRUE(MakeRecoveryImage(recovery, 8 * kMiB));
        WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
                  L"Message=" + message_, L"Flag=" + flag});
        ASSERT_TRUE(Start());
        HWND page = nullptr;
        ASSERT_TRUE(ToMakePage(&page));
        const std::wstring path = recovery + L"\\" + grown;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
        ASSERT_TRUE(ResizeImage(path, data.nFileSizeLow + 3 * kMiB));
        MakeDiscThroughBoxes(
            page, {IDRETRY, IDCANCEL},
            {L"Splitting the image for Recovery 1 failed.", L"Splitting the image for Recovery 1 failed."});
        EXPECT_EQ(EngineRuns(), 0u);
        Finish(L"A disc failed.", L"Recovery 1: split failed\r\n");
        EXPECT_FALSE(testsupport::FileExists(flags_ + L"\\" + grown + L"_1.flg"));
        EXPECT_NE(IniValue(state_, L"Disc_DVD1_1_1", L"Completed"), L"1");
        EXPECT_TRUE(Tree(tmp_).empty());
    }
}

struct FilesCase {
    const char* name;
    int discType;  // the select page offers the smallest type the drive and set allow
    int taskType;
    bool withOscdimg;
};

TEST_F(WizardRun, FilesDiscsEqualTheirFolderLessItsExclusions) {
    const FilesCase cases[] = {
        {"files set on DVD", DVD1, 2, false},
        {"bootable files set on BD, written as files", BD1, 3, false},
        {"bootable files set on BD through the ISO route", BD1, 3, true},
    };
    for (const FilesCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RemoveTree(discs_);
        ASSERT_TRUE(MakeFolder(discs_));
        testsupport::RemoveTree(flags_);
        for (const wchar_t* suffix : {L".calls", L".1.info", L".1.list"})
            DeleteFileW((engine_ + suffix).c_str());
        if (c.discType == DVD1)
            WriteSet(FilesTask(L"Task_DVD1_1_1", c.taskType, L"Tools"));
        else
            WriteBluRaySet(L"Tools");
        const std::wstring oscdimg = app_ + L"\\oscdimg.exe";
        DeleteFileW(oscdimg.c_str());
        if (c.withOscdimg) {
            ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_oscdimg.exe"), oscdimg));
        }
        ASSERT_TRUE(Start());
        HWND page = nullptr;
        ASSERT_TRUE(ToMakePage(&page, c.discType == DVD1 ? L"" : L"Blu-ray"));
        Page next = Page::None;
        HWND window = nullptr;
        ASSERT_TRUE(MakeDisc(page, &next, &window));
        Finish(L"All discs of Set are written.", L"Tools: written\r\n");
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(testsupport::FileExists(flags_ + L"\\Tools.flg"));
        EXPECT_TRUE(Tree(tmp_).empty());
        if (c.withOscdimg) {
            // The engine wrote the ISO the mastering tool made from the folder and the boot image.
            std::vector<std::wstring> disc = Tree(discs_ + L"\\disc1");
            ASSERT_EQ(disc.size(), 1u);
            EXPECT_EQ(disc[0].substr(disc[0].size() - 4), L".iso");
            std::vector<std::wstring> calls = standins::Calls(oscdimg);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_NE(calls[0].find(L"-b" + data_ + L"\\boot.img " + data_ + L" "), std::wstring::npos)
                << Wide2Utf8(calls[0]);
            EXPECT_EQ(IniValue(engine_ + L".1.info", L"WriteInfo", L"WritingType"), L"ISO");
        } else {
            std::vector<std::wstring> expected = Tree(data_);
            expected.erase(std::remove(expected.begin(), expected.end(), L"\\pagefile.sys"), expected.end());
            EXPECT_EQ(Tree(discs_ + L"\\disc1"), expected);
            EXPECT_TRUE(SameBytes(data_ + L"\\setup.exe", discs_ + L"\\disc1\\setup.exe"));
        }
    }
}

// The engine's two job files lie in the disc's own folder under %TEMP%, never in %TEMP% itself, where the
// user could change them while the elevated engine reads them: beside the pieces of an image disc, beside the
// ISO on the ISO route, alone in a folder of their own for a files disc. The engine is given their plain
// drive paths; while it runs the folder cannot be renamed away, and the job files go with it.
TEST_F(WizardRun, TheEnginesJobFilesLieInTheDiscsOwnFolder) {
    const std::wstring recovery = dir_ / L"Recovery";
    ASSERT_TRUE(MakeRecoveryImage(recovery, 8 * kMiB));
    const std::wstring oscdimg = app_ + L"\\oscdimg.exe";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::wstring discType;
        // Besides the job files in the folder, by name, or for the ISO route by extension.
        std::vector<std::wstring> beside;
        std::wstring written;
    };
    const Case cases[] = {
        {"an image disc",
         [&] {
             WriteSet({L"[Task_DVD1_1_1]", L"Title=Tools", L"Type=Image", L"Folder=" + recovery, L"Message=" + message_,
                       L"Flag=" + flags_ + L"\\Tools.flg"});
         },
         L"",
         {L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"},
         L"Tools: written\r\n"},
        {"a files disc", [&] { WriteSet(FilesTask(L"Task_DVD1_1_1", 2, L"Tools")); }, L"", {}, L"Tools: written\r\n"},
        {"a bootable files disc on the ISO route",
         [&] {
             WriteBluRaySet(L"Tools");
             ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_oscdimg.exe"), oscdimg));
         },
         L"Blu-ray",
         {L".iso", L".tmp"},
         L"Tools: written\r\n"},
    };
    const std::wstring release = dir_ / L"release";
    ASSERT_TRUE(standins::Control(engine_, L"HoldUntil", release));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(release.c_str());
        DeleteFileW(oscdimg.c_str());
        testsupport::RemoveTree(flags_);
        for (const wchar_t* suffix : {L".calls", L".1.info", L".1.list"})
            DeleteFileW((engine_ + suffix).c_str());
        c.arrange();
        ASSERT_TRUE(Start());
        HWND page = nullptr;
        ASSERT_TRUE(ToMakePage(&page, c.discType));
        ASSERT_TRUE(wizard_.Press(IDC_NEXT));
        ASSERT_TRUE(testsupport::WaitUntil([this] { return EngineRuns() == 1; }, kDiscMs));

        // The engine ends however the case ends, also when an assertion ends it early.
        struct Release {
            std::wstring file;
            ~Release() { testsupport::WriteFileBytes(file, ""); }
        } releaseAtEnd{release};

        // Started with the info file's plain path, in a folder of the wizard's directly in %TEMP%.
        const std::wstring call = standins::Calls(engine_)[0];
        const std::wstring info = call.substr(call.find(L" /F:") + 4);
        const std::wstring folder = info.substr(0, info.rfind(L'\\'));
        ASSERT_TRUE(winutil::SamePathText(tmp_, folder.substr(0, folder.rfind(L'\\')))) << Wide2Utf8(info);
        EXPECT_EQ(FileName(folder).substr(0, 3), L"QVZ");
        const std::wstring list = IniValue(info, L"WriteInfo", L"WriteData");
        EXPECT_EQ(folder, list.substr(0, list.rfind(L'\\')));
        // Nothing else of the wizard's in %TEMP%; in the folder the job files and what the disc was made of
        // there.
        const std::wstring inFolder = L"\\" + FileName(folder) + L"\\";
        std::vector<std::wstring> rest;
        for (const std::wstring& name : Tree(tmp_)) {
            ASSERT_EQ(name.compare(0, inFolder.size(), inFolder), 0) << Wide2Utf8(name);
            const std::wstring file = name.substr(inFolder.size());
            if (!file.empty() && file != FileName(info) && file != FileName(list))
                rest.push_back(c.discType.empty() ? file : file.substr(file.rfind(L'.')));
        }
        std::sort(rest.begin(), rest.end());
        EXPECT_EQ(rest, c.beside);
        EXPECT_TRUE(testsupport::FileExists(folder + L"\\" + FileName(list)));
        // Every file the list names in %TEMP% lies in that folder.
        for (const std::wstring& source : ListSources(list)) {
            if (winutil::SamePathText(tmp_, source.substr(0, tmp_.size()))) {
                EXPECT_EQ(folder, source.substr(0, source.rfind(L'\\'))) << Wide2Utf8(source);
            }
        }
        // Held while the engine reads from it.
        EXPECT_FALSE(MoveFileW(folder.c_str(), (folder + L".away").c_str()));

        ASSERT_TRUE(testsupport::WriteFileBytes(release, ""));
        Finish(L"All discs of Set are written.", c.written);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(Tree(tmp_).empty());
    }
}

// What the user meets when making a files disc fails.
struct FailureCase {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> engineControl;
    std::vector<int> answers;            // the boxes, in order
    std::vector<std::wstring> boxTexts;  // their texts
    size_t engineRuns;
    std::wstring report;
    std::wstring lines;
};

TEST_F(WizardRun, EngineFailuresRetryCancelAndAbort) {
    const FailureCase cases[] = {
        {"fails once, Retry succeeds with the same job files",
         {{L"ExitCode1", L"116"}},
         {IDRETRY},
         {L"Writing Tools failed."},
         2,
         L"All discs of Set are written.",
         L"Tools: written\r\n"},
        {"fails while writing, Cancel",
         {{L"ExitCode", L"116"}},
         {IDCANCEL},
         {L"Writing Tools failed."},
         1,
         L"A disc failed.",
         L"Tools: failed writing\r\n"},
        {"fails while verifying, Retry, then Cancel",
         {{L"ExitCode", L"324"}},
         {IDRETRY, IDCANCEL},
         {L"Writing Tools failed.", L"Writing Tools failed."},
         2,
         L"A disc failed.",
         L"Tools: failed verifying\r\n"},
        {"code the engine's table does not know",
         {{L"ExitCode", L"4242"}},
         {IDCANCEL},
         {L"Writing Tools failed."},
         1,
         L"A disc failed.",
         L"Tools: failed\r\n"},
        {"aborted by the user in the engine",
         {{L"ExitCode", L"310"}},
         {},
         {},
         1,
         L"Stopped.",
         L"Tools: not written\r\n"},
        {"aborted, another code of that class",
         {{L"ExitCode", L"325"}},
         {},
         {},
         1,
         L"Stopped.",
         L"Tools: not written\r\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RemoveTree(tmp_);
        ASSERT_TRUE(MakeFolder(tmp_));
        testsupport::RemoveTree(flags_);
        testsupport::RemoveTree(discs_);
        for (const wchar_t* suffix : {L".calls", L".1.info", L".1.list", L".2.info", L".2.list"})
            DeleteFileW((engine_ + suffix).c_str());
        for (const wchar_t* key : {L"ExitCode", L"ExitCode1"})
            WritePrivateProfileStringW(L"Control", key, nullptr, (engine_ + L".ctl").c_str());
        for (const auto& control : c.engineControl)
            ASSERT_TRUE(standins::Control(engine_, control.first, control.second));
        WriteSet(FilesTask(L"Task_DVD1_1_1", 2, L"Tools"));
        ASSERT_TRUE(Start());
        HWND page = nullptr;
        ASSERT_TRUE(ToMakePage(&page));
        MakeDiscThroughBoxes(page, c.answers, c.boxTexts);
        EXPECT_EQ(EngineRuns(), c.engineRuns);
        if (c.engineRuns == 2) {
            // A Retry gives the engine the same job files again.
            const std::vector<std::wstring> calls = standins::Calls(engine_);
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[0], calls[1]);
            EXPECT_TRUE(SameBytes(engine_ + L".1.info", engine_ + L".2.info"));
            EXPECT_TRUE(SameBytes(engine_ + L".1.list", engine_ + L".2.list"));
        }
        // Once the disc's page has closed, its job files are gone whatever the outcome.
        EXPECT_TRUE(Tree(tmp_).empty());
        EXPECT_EQ(testsupport::FileExists(flags_ + L"\\Tools.flg"), c.report == L"All discs of Set are written.");
        Finish(c.report, c.lines);
    }
}

TEST_F(WizardRun, PreparationFailures) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<int> answers;
        std::vector<std::wstring> boxTexts;
        std::wstring lines;
        std::wstring discType;  // chosen on the select page; empty: what it offers first
    };
    const std::wstring recovery = dir_ / L"Recovery";
    ASSERT_TRUE(MakeRecoveryImage(recovery, 8 * kMiB));
    const Case cases[] = {
        {"split fails: Retry, then Cancel",
         [this, &recovery] {
             WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
                       L"Message=" + message_});
             // The splitter makes nothing and fails.
             ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_program.exe"),
                                                 app_ + L"\\Harlune.exe"));
             ASSERT_TRUE(standins::Control(app_ + L"\\Harlune.exe", L"ExitCode", L"100"));
         },
         {IDRETRY, IDCANCEL},
         {L"Splitting the image for Recovery 1 failed.", L"Splitting the image for Recovery 1 failed."},
         L"Recovery 1: split failed\r\n",
         L""},
        {"a hash file named like the image: no disc with a file of the image's name beside its pieces",
         [this, &recovery] {
             SetAct(L"WimHashFileName", L"Recovery.wim");
             WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
                       L"Message=" + message_});
         },
         {IDCANCEL},
         {L"Splitting the image for Recovery 1 failed."},
         L"Recovery 1: split failed\r\n",
         L""},
        {"a hash file named like the information file but for a trailing dot, which the file system drops",
         [this, &recovery] {
             SetAct(L"WimHashFileName", L"recovery.inf.");
             WriteSet({L"[Task_DVD1_1_1]", L"Title=Recovery %DiscNum%", L"Type=Image", L"Folder=" + recovery,
                       L"Message=" + message_});
         },
         {IDCANCEL},
         {L"Splitting the image for Recovery 1 failed."},
         L"Recovery 1: split failed\r\n",
         L""},
        {"the ISO cannot be made",
         [this, &recovery] {
             WriteBluRaySet(L"Tools");
             const std::wstring oscdimg = app_ + L"\\oscdimg.exe";
             ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_oscdimg.exe"), oscdimg));
             ASSERT_TRUE(standins::Control(oscdimg, L"ExitCode", L"1"));
         },
         {IDCANCEL},
         {L"The ISO of Tools failed."},
         L"Tools: ISO failed\r\n",
         L"Blu-ray"},
        {"the job files cannot be written",
         [this, &recovery] {
             // A file larger than a DVD1 disc holds: the size box from the preparation, then the page's box.
             SetAct(L"DVD1_Size", L"1");
             WriteSet(FilesTask(L"Task_DVD1_1_1", 2, L"Tools"));
             ASSERT_TRUE(testsupport::WriteFileBytes(data_ + L"\\big.bin", std::string(2 * kMiB, 'b')));
         },
         {IDOK, IDCANCEL},
         {L"The total size of files in the specified folder is over the writable size of the disc.",
          L"Preparing Tools failed."},
         L"Tools: failed\r\n",
         L""},
        {"no burning product any more",
         [this, &recovery] {
             WriteSet(FilesTask(L"Task_DVD1_1_1", 2, L"Tools"));
             removeEngineOnMakePage_ = true;
         },
         {IDOK},
         {L"The burning product is missing."},
         L"Tools: failed\r\n",
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeEngineOnMakePage_ = false;
        c.arrange();
        ASSERT_TRUE(Start());
        HWND page = nullptr;
        ASSERT_TRUE(ToMakePage(&page, c.discType));
        if (removeEngineOnMakePage_) {
            ASSERT_TRUE(DeleteFileW(engine_.c_str()));
        }
        MakeDiscThroughBoxes(page, c.answers, c.boxTexts);
        EXPECT_EQ(EngineRuns(), 0u);
        Finish(L"A disc failed.", c.lines);
        // Nothing made for the disc stays behind, its job files neither.
        EXPECT_TRUE(Tree(tmp_).empty());
        testsupport::RemoveTree(tmp_);
        ASSERT_TRUE(MakeFolder(tmp_));
        // Put back what the case changed.
        ASSERT_TRUE(
            testsupport::CopyFileTo(testsupport::ProgramPath(L"splitter/Harlune.exe"), app_ + L"\\Harlune.exe"));
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_burnengine.exe"), engine_));
        DeleteFileW((app_ + L"\\oscdimg.exe").c_str());
        DeleteFileW((data_ + L"\\big.bin").c_str());
        SetAct(L"DVD1_Size", L"2100");
        SetAct(L"WimHashFileName", L"recovery.hash");
    }
}

TEST_F(WizardRun, NoFreeSpaceForTheIsoOpensTheSamePageAgain) {
    SetAct(L"FreeSizeToMakeIsoForBD_GB", L"4000000");
    WriteBluRaySet(L"Tools");
    ASSERT_TRUE(
        testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_oscdimg.exe"), app_ + L"\\oscdimg.exe"));
    ASSERT_TRUE(Start());
    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page, L"Blu-ray"));
    boxes_->Expect({IDOK});
    Page next = Page::None;
    HWND window = nullptr;
    ASSERT_TRUE(MakeDisc(page, &next, &window));
    ASSERT_EQ(next, Page::Make);
    std::vector<testsupport::SeenBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    std::wstring drive(1, static_cast<wchar_t>(towupper(tmp_[0])));
    EXPECT_EQ(boxes[0].text, L"4000000 GB are needed on drive " + drive + L".");
    EXPECT_EQ(EngineRuns(), 0u);
    // Back on the page that opened again ends the making as aborted.
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    Finish(L"Stopped.", L"Tools: not written\r\n");
    EXPECT_TRUE(Tree(tmp_).empty());
}

// True while the single-instance mutex of a running wizard exists; the handle is closed at once, so that
// the test does not keep it.
bool OwnMutexExists() {
    handles::UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, kOwnMutexName));
    return static_cast<bool>(mutex);
}

// The backup product's calls end with the wizard, even when every call hangs: after OK on the finish page
// the process ends within the one limit for all of them, holding its single-instance mutex to its end, so
// a second wizard started meanwhile is refused. What still ran is logged. The second disc's page closed
// before its start could begin (the first page's end still waited behind the hanging start), so neither
// that start nor an end for it is made.
TEST_F(WizardRun, HangingSuspensionCallsEndWithTheWizard) {
    logring::ResetRing();
    std::vector<std::wstring> tasks = FilesTask(L"Task_DVD1_1_1", 2, L"Tools");
    const std::vector<std::wstring> second = FilesTask(L"Task_DVD1_1_2", 2, L"Extras");
    tasks.insert(tasks.end(), second.begin(), second.end());
    WriteSet(tasks);
    ASSERT_TRUE(WritePrivateProfileStringW(L"GeneralMessage", L"Msg_LaunchedOnOther", L"Already running.",
                                           (app_ + L"\\Brenlow_Lang.ini").c_str()));
    standins::HangingCalls calls(aux_, dir_ / L"release");
    ASSERT_TRUE(calls.Hang(L"RestSus"));
    ASSERT_TRUE(Start());
    const std::wstring pid = std::to_wstring(wizard_.Pid());
    const std::wstring quoted = L"\"" + aux_ + L"\" ";

    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page));
    Page next = Page::None;
    HWND window = nullptr;
    ASSERT_TRUE(MakeDisc(page, &next, &window));
    ASSERT_EQ(next, Page::Make);
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    HWND finish = nullptr;
    ASSERT_TRUE(wizard_.WaitForPage(Page::Finish, kPageMs, &finish));
    EXPECT_EQ(testsupport::ControlText(finish, IDC_DISCLINES), L"Tools: written\r\nExtras: not written\r\n");
    ASSERT_TRUE(wizard_.Press(IDC_CENTER));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !wizard_.Frame(); }, kPageMs));
    const DWORD frameClosed = GetTickCount();

    // The window is gone, the calls are still being made: a second wizard is refused.
    const std::wstring otherTmp = dir_ / L"tmp2";
    ASSERT_TRUE(MakeFolder(otherTmp));
    wizardtest::WizardSession other;
    ASSERT_TRUE(other.Start(app_ + L"\\Brenlow.exe", otherTmp));
    testsupport::BoxWatcher otherBoxes(other.Pid());
    otherBoxes.Expect({IDOK});
    bool sideBySide = false;
    DWORD otherExit = 1234;
    bool mutexLetGo = false;
    while (wizard_.Running() && GetTickCount() - frameClosed < kPageMs) {
        // A frame of the second wizard means it passed its single-instance check.
        if (other.Frame() && wizard_.Running())
            sideBySide = true;
        // The mutex goes only with the process: a moment for it to be seen ended.
        if (!OwnMutexExists() && !testsupport::WaitUntil([this] { return !wizard_.Running(); }, 2000)) {
            mutexLetGo = true;
            break;
        }
        Sleep(20);
    }
    const DWORD ended = GetTickCount();
    EXPECT_FALSE(mutexLetGo) << "the wizard let its mutex go while it ran on";
    DWORD exitCode = 1234;
    ASSERT_TRUE(wizard_.WaitForExit(kPageMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_LT(ended - frameClosed, kAuxCallWaitMs + 15000) << "the calls were not made within one limit";
    EXPECT_FALSE(sideBySide) << "a second wizard ran beside the first";
    ASSERT_TRUE(testsupport::WaitUntil([&other] { return !other.Running() || other.Frame(); }, kPageMs));
    if (other.Running()) {
        // On a slow machine the second wizard can reach its check only after the first has ended; it then
        // rightly starts, and there is no refusal to see.
        other.Kill();
    } else {
        ASSERT_TRUE(other.WaitForExit(0, &otherExit));
        EXPECT_EQ(otherExit, 2u);
        const std::vector<testsupport::SeenBox> otherSeen = otherBoxes.Take();
        ASSERT_EQ(otherSeen.size(), 1u);
        EXPECT_EQ(otherSeen[0].text, L"Already running.");
    }

    // One start, for the first page, and its end; the call logged as still running when the limit passed had
    // begun (a busy stand-in may record that a moment late), and every call after it was given up.
    const std::vector<std::wstring> logged = standins::LoggedMessages(L"CKVQSuspend::EndAtExit");
    ASSERT_FALSE(logged.empty());
    const std::wstring stillRuns = L"0x00000102, ";
    ASSERT_EQ(logged[0].compare(0, stillRuns.size(), stillRuns), 0) << Wide2Utf8(logged[0]);
    const std::wstring running = quoted + logged[0].substr(stillRuns.size());
    EXPECT_TRUE(testsupport::WaitUntil([&calls, &running] { return calls.Began(running); }, kPageMs))
        << Wide2Utf8(running);
    EXPECT_EQ(calls.Count(quoted + L"/StartRestSus /ID:" + pid), 1u);
    EXPECT_EQ(calls.Count(quoted + L"/EndRestSus /ID:" + pid), 1u);
    for (size_t i = 1; i < logged.size(); ++i)
        EXPECT_FALSE(calls.Began(quoted + logged[i])) << Wide2Utf8(logged[i]);
    EXPECT_TRUE(calls.Began(quoted + L"/EndRestSus /ID:0") || logged.back() == L"/EndRestSus /ID:0");
    EXPECT_TRUE(calls.Release());
}

// With BackToFirstStep the finish page's OK starts a new pass that keeps nothing of the last one's discs:
// two of three discs made, then the third alone is made and reported.
TEST_F(WizardRun, ANewPassMakesTheDiscLeftAfterTwoWereMade) {
    act_.insert(act_.end(), {L"[Finish]", L"BackToFirstStep=1"});
    std::vector<std::wstring> tasks = FilesTask(L"Task_DVD1_1_1", 2, L"Tools");
    for (const auto& more : {FilesTask(L"Task_DVD1_1_2", 2, L"Extras"), FilesTask(L"Task_DVD1_1_3", 2, L"Archive")})
        tasks.insert(tasks.end(), more.begin(), more.end());
    WriteSet(tasks);
    ASSERT_TRUE(Start());
    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page, L"", {2}));
    Page next = Page::None;
    HWND window = nullptr;
    ASSERT_TRUE(MakeDisc(page, &next, &window));
    ASSERT_EQ(next, Page::Make);
    ASSERT_TRUE(MakeDisc(window, &next, &window));
    ASSERT_EQ(next, Page::Finish);
    EXPECT_EQ(testsupport::ControlText(window, IDC_DISCLINES), L"Tools: written\r\nExtras: written\r\n");
    ASSERT_TRUE(testsupport::WaitUntil([this] { return wizard_.Press(IDC_CENTER); }, kPageMs));

    HWND select = nullptr;
    ASSERT_TRUE(wizard_.WaitForPage(Page::Select, kPageMs, &select));
    EXPECT_EQ(testsupport::ControlText(select, IDC_DISCCOUNT), L"1");
    ASSERT_TRUE(ToMakePage(&page));
    ASSERT_TRUE(MakeDisc(page, &next, &window));
    ASSERT_EQ(next, Page::Finish);
    EXPECT_EQ(testsupport::ControlText(window, IDC_REPORT), L"All discs of Set are written.");
    EXPECT_EQ(testsupport::ControlText(window, IDC_DISCLINES), L"Archive: written\r\n");
    // A third pass finds nothing left to make; Back there ends the wizard.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return wizard_.Press(IDC_CENTER); }, kPageMs));
    ASSERT_TRUE(wizard_.WaitForPage(Page::Select, kPageMs, &select, select));
    EXPECT_EQ(testsupport::ControlText(select, IDC_DISCCOUNT), L"0");
    ASSERT_TRUE(testsupport::WaitUntil([this] { return wizard_.Press(IDC_BACK); }, kPageMs));
    DWORD exitCode = 1234;
    ASSERT_TRUE(wizard_.WaitForExit(kPageMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(EngineRuns(), 3u);
    for (const wchar_t* flag : {L"\\Tools.flg", L"\\Extras.flg", L"\\Archive.flg"})
        EXPECT_TRUE(testsupport::FileExists(flags_ + flag)) << Wide2Utf8(flag);
}

TEST_F(WizardRun, BackIsIgnoredWhileTheEngineRunsAndAbortsBetweenDiscs) {
    // Two files discs; the engine waits for a release file.
    std::vector<std::wstring> tasks = FilesTask(L"Task_DVD1_1_1", 2, L"Tools");
    const std::vector<std::wstring> second = FilesTask(L"Task_DVD1_1_2", 2, L"Extras");
    tasks.insert(tasks.end(), second.begin(), second.end());
    WriteSet(tasks);
    const std::wstring release = dir_ / L"release";
    ASSERT_TRUE(standins::Control(engine_, L"HoldUntil", release));
    ASSERT_TRUE(Start());
    HWND page = nullptr;
    ASSERT_TRUE(ToMakePage(&page));
    // Taken while the page shows: the frame is hidden for a moment while it minimises, and is not found then.
    const HWND frame = wizard_.Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    const DWORD start = GetTickCount();
    while (EngineRuns() < 1 && GetTickCount() - start < kPageMs)
        Sleep(50);
    ASSERT_EQ(EngineRuns(), 1u);
    // The frame is minimised but its buttons work: Back and Next change nothing while the engine runs, and
    // closing from outside is refused while Close is disabled. The frame is hidden for a moment while it
    // minimises, and cannot be pressed then.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return wizard_.Press(IDC_BACK); }, kPageMs));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return wizard_.Press(IDC_NEXT); }, kPageMs));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    Sleep(1500);
    EXPECT_TRUE(wizard_.Running());
    EXPECT_EQ(wizard_.CurrentPage(), Page::Make);
    ASSERT_TRUE(testsupport::WriteFileBytes(release, ""));
    HWND second_page = nullptr;
    ASSERT_TRUE(wizard_.WaitForPage(Page::Make, kPageMs, &second_page, page));
    EXPECT_EQ(EngineRuns(), 1u);
    EXPECT_TRUE(testsupport::FileExists(flags_ + L"\\Tools.flg"));
    // Back on the second disc's page, before Next: the making ends as aborted.
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    Finish(L"Stopped.", L"Tools: written\r\nExtras: not written\r\n");
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
