// Message-box watcher: a polling thread, because a box runs its own modal loop in the thread that shows it.
#include "BoxWatcher.h"

#include <algorithm>

namespace testsupport {
namespace {

std::wstring WindowText(HWND h) {
    int n = GetWindowTextLengthW(h);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    int got = GetWindowTextW(h, &s[0], n + 1);
    s.resize(static_cast<size_t>(got > 0 ? got : 0));
    return s;
}

bool HasClass(HWND h, const wchar_t* name) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    return lstrcmpiW(cls, name) == 0;
}

struct FindData {
    DWORD pid;
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
    auto* text = reinterpret_cast<std::wstring*>(param);
    if (HasClass(child, L"Static")) {
        std::wstring t = WindowText(child);
        if (!t.empty()) {
            if (!text->empty())
                *text += L"\n";
            *text += t;
        }
    }
    return TRUE;
}

struct BoxContents {
    int buttons = 0;
    bool other = false;  // a control that no message box has
};

BOOL CALLBACK InspectChild(HWND child, LPARAM param) {
    auto* contents = reinterpret_cast<BoxContents*>(param);
    const int id = GetDlgCtrlID(child);
    if (HasClass(child, L"Button")) {
        // The buttons a message box can carry: OK .. No, Help, Try Again, Continue.
        const bool boxButton = (id >= IDOK && id <= IDNO) || id == IDHELP || id == IDTRYAGAIN || id == IDCONTINUE;
        const LONG_PTR kind = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
        if (boxButton && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON))
            ++contents->buttons;
        else
            contents->other = true;
    } else if (!HasClass(child, L"Static")) {
        contents->other = true;
    }
    return TRUE;
}

// A message box is a dialog whose controls are only its texts, its icon and its standard push buttons;
// the wizard's frame, the progress dialog or a product's own dialog all carry other controls.
bool IsMessageBox(HWND h) {
    if (!HasClass(h, L"#32770"))
        return false;
    BoxContents contents;
    EnumChildWindows(h, InspectChild, reinterpret_cast<LPARAM>(&contents));
    return contents.buttons > 0 && !contents.other;
}

BOOL CALLBACK CollectBoxes(HWND h, LPARAM param) {
    auto* data = reinterpret_cast<FindData*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == data->pid && IsWindowVisible(h) && IsMessageBox(h))
        data->boxes.push_back(h);
    return TRUE;
}

}  // namespace

BoxWatcher::BoxWatcher(DWORD processId) : processId_(processId) {
    stop_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
}

BoxWatcher::~BoxWatcher() {
    SetEvent(stop_.Get());
    WaitForSingleObject(thread_.Get(), INFINITE);
}

void BoxWatcher::Expect(const std::vector<int>& answers) {
    handles::Lock hold(lock_);
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::vector<SeenBox> BoxWatcher::Take() {
    handles::Lock hold(lock_);
    std::vector<SeenBox> out;
    out.swap(seen_);
    answers_.clear();
    return out;
}

bool BoxWatcher::WaitForBoxes(size_t n, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        size_t have = 0;
        {
            handles::Lock hold(lock_);
            have = seen_.size();
        }
        if (have >= n)
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
}

DWORD WINAPI BoxWatcher::ThreadMain(void* self) {
    auto* watcher = static_cast<BoxWatcher*>(self);
    while (WaitForSingleObject(watcher->stop_.Get(), 25) == WAIT_TIMEOUT)
        watcher->Poll();
    return 0;
}

void BoxWatcher::Poll() {
    // Forget boxes that are gone, so a new box that reuses a handle is seen again; before the search, so
    // that an answered box that closes while the search runs is still known and not taken for a new one.
    handled_.erase(std::remove_if(handled_.begin(), handled_.end(), [](HWND h) { return !IsWindow(h); }),
                   handled_.end());
    FindData data{processId_, {}};
    EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&data));
    for (HWND box : data.boxes) {
        if (std::find(handled_.begin(), handled_.end(), box) == handled_.end())
            Handle(box);
    }
}

void BoxWatcher::Handle(HWND box) {
    SeenBox seen;
    seen.caption = WindowText(box);
    EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&seen.text));
    // A box that closed before its texts were read left none to read, and nothing to answer.
    if (!IsWindow(box) || !IsWindowVisible(box))
        return;
    {
        handles::Lock hold(lock_);
        if (!answers_.empty()) {
            seen.answer = answers_.front();
            seen.expected = true;
            answers_.pop_front();
        } else {
            seen.answer = GetDlgItem(box, IDCANCEL) ? IDCANCEL : IDOK;
        }
        seen_.push_back(seen);
    }
    handled_.push_back(box);
    HWND button = GetDlgItem(box, seen.answer);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(seen.answer, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

BoxWatcher& OwnBoxes() {
    // Lives until the process ends: the test main's listener uses it after every test.
    static BoxWatcher* own = new BoxWatcher(GetCurrentProcessId());
    return *own;
}

}  // namespace testsupport
