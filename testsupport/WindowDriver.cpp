// Drives another program's windows. Cross-process reads of list views and ComboBoxEx items go through
// memory allocated in the target (VirtualAllocEx), since those messages carry pointers that the system
// does not marshal.
#include "WindowDriver.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "TestPaths.h"
#include "winutil/Process.h"

namespace testsupport {
namespace {

// Finds another program's windows and controls, reads their state and works them as a user would,
// and can save a picture of a window. Queries go through SendWithin, which limits how long a hung
// program can hold the test, while clicks and keys are posted and return at once. A test therefore
// acts and then waits for the effect, for instance with WaitForWindow or WaitForExit. Item data
// that needs a pointer travels through a RemoteBlock: written there, filled by the control, then
// read back. DrivenProgram owns the process and ends it if it is still running.
constexpr DWORD kSendTimeoutMs = 5000;

// A timeout or failure gives -1, the same value as LB_ERR and CB_ERR. Callers that expect a length
// or count treat it as nothing there: their loops run zero times and their texts are empty.
LRESULT SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// A block of memory in another process.
class RemoteBlock {
  public:
    // A failed OpenProcess or allocation leaves address_ null. Callers check Valid before they use
    // an address from the block.
    RemoteBlock(HWND window, SIZE_T size) : size_(size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                                   FALSE, processId));
        if (process_)
            address_ = VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBlock() {
        // The destructor body runs before process_ closes its handle, which this call still needs.
        // MEM_RELEASE requires a size of 0.
        if (address_)
            VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    bool Valid() const { return address_ != nullptr; }
    // A 32-bit program driven from this 64-bit test reads the 32-bit layouts of the item structures.
    bool Target32Bit() const {
        BOOL wow64 = FALSE;
        // A 32-bit test shares its layouts with a 32-bit target, so the question matters just for
        // a 64-bit test.
        return sizeof(void*) == 8 && IsWow64Process(process_.Get(), &wow64) && wow64;
    }
    // Cutting the address to 32 bits loses nothing for a 32-bit target, whose memory lies below 4
    // GB.
    DWORD Address32(SIZE_T offset) const { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(At(offset))); }
    char* At(SIZE_T offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) {
        SIZE_T done = 0;
        // A range past the end of the block is refused before any memory is touched, and a partial
        // copy counts as a failure.
        return offset + size <= size_ && WriteProcessMemory(process_.Get(), At(offset), data, size, &done) &&
               done == size;
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const {
        SIZE_T done = 0;
        return offset + size <= size_ && ReadProcessMemory(process_.Get(), At(offset), data, size, &done) &&
               done == size;
    }

  private:
    handles::UniqueHandle process_;
    void* address_ = nullptr;
    SIZE_T size_;
};

constexpr int kItemTextChars = 1024;

// LVITEMW and COMBOBOXEXITEMW as a 32-bit program lays them out: pointers and INT_PTR take 4 bytes.
struct LvItem32 {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    DWORD pszText;
    int cchTextMax;
    int iImage;
    DWORD lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    DWORD puColumns;
    DWORD piColFmt;
    int iGroup;
};
struct CbexItem32 {
    UINT mask;
    int iItem;
    DWORD pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent;
    DWORD lParam;
};

// One block holds the item structure at offset 0 and the text buffer behind it. The buffer starts
// at sizeof(LVITEMW) for both layouts; the 32-bit structure is smaller, so it cannot reach into
// the text.
std::wstring ListViewItemText(HWND listView, int index) {
    RemoteBlock block(listView, sizeof(LVITEMW) + kItemTextChars * sizeof(wchar_t));
    if (!block.Valid())
        return std::wstring();
    bool written = false;
    if (block.Target32Bit()) {
        // The zeroed iSubItem asks for the first column. The item index is not in the structure
        // but goes in wParam.
        LvItem32 item = {};
        item.pszText = block.Address32(sizeof(LVITEMW));
        item.cchTextMax = kItemTextChars;
        written = block.Write(0, &item, sizeof item);
    } else {
        LVITEMW item = {};
        item.pszText = reinterpret_cast<wchar_t*>(block.At(sizeof(LVITEMW)));
        item.cchTextMax = kItemTextChars;
        written = block.Write(0, &item, sizeof item);
    }
    if (!written)
        return std::wstring();
    const LRESULT length =
        SendWithin(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(block.At(0)));
    // The message returns the number of characters copied. Zero covers an empty text as well as a
    // failure, and -1 a timeout.
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length), L'\0');
    block.Read(sizeof(LVITEMW), &text[0], static_cast<SIZE_T>(length) * sizeof(wchar_t));
    return text;
}

std::wstring ComboBoxExItemText(HWND combo, int index) {
    RemoteBlock block(combo, sizeof(COMBOBOXEXITEMW) + kItemTextChars * sizeof(wchar_t));
    if (!block.Valid())
        return std::wstring();
    bool written = false;
    if (block.Target32Bit()) {
        CbexItem32 item = {};
        // Unlike the list view message, this one takes the index from the structure and needs the
        // mask to say which field is wanted.
        item.mask = CBEIF_TEXT;
        item.iItem = index;
        item.pszText = block.Address32(sizeof(COMBOBOXEXITEMW));
        item.cchTextMax = kItemTextChars;
        written = block.Write(0, &item, sizeof item);
    } else {
        COMBOBOXEXITEMW item = {};
        item.mask = CBEIF_TEXT;
        item.iItem = index;
        item.pszText = reinterpret_cast<wchar_t*>(block.At(sizeof(COMBOBOXEXITEMW)));
        item.cchTextMax = kItemTextChars;
        written = block.Write(0, &item, sizeof item);
    }
    if (!written || SendWithin(combo, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.At(0))) <= 0)
        return std::wstring();
    // The reply tells success but no length, so the whole buffer is read and cut at the first
    // null. wcsnlen stops at 1024 characters if there is none.
    std::wstring text(kItemTextChars, L'\0');
    block.Read(sizeof(COMBOBOXEXITEMW), &text[0], kItemTextChars * sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), kItemTextChars));
    return text;
}

// One layout serves both kinds of target: mask, iItem, iSubItem, state and stateMask take 4 bytes
// each and come before the first pointer, so state is at offset 12 and stateMask at 16 in either.
// The bits in mask are changed and the others stay.
bool SetListViewState(HWND listView, int index, UINT state, UINT mask) {
    RemoteBlock block(listView, sizeof(LVITEMW));
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    return block.Valid() && block.Write(0, &item, sizeof item) &&
           SendWithin(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(block.At(0))) ==
               TRUE;
}

// Filled by FindControlProc: the first visible child with the id, and the first one of any kind as
// a fallback.
struct ControlSearch {
    int id;
    HWND visible = nullptr;
    HWND any = nullptr;
};

BOOL CALLBACK FindControlProc(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    if (GetDlgCtrlID(child) == search->id) {
        if (!search->any)
            search->any = child;
        if (!search->visible && IsWindowVisible(child))
            search->visible = child;
    }
    // The search goes on after a hidden match, since a visible control with the same id may
    // follow, for instance on another page of a dialog.
    return TRUE;
}

struct TopSearch {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopWindows(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TopSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Hidden top-level windows are left out, so waiting for a window means waiting until it is
    // shown.
    if (processId == search->processId && IsWindowVisible(window))
        search->windows.push_back(window);
    return TRUE;
}

// PNG writing with stored (uncompressed) deflate blocks: no library needed, and the file stays exact.
DWORD Crc32(const unsigned char* data, size_t size, DWORD crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::string* out, DWORD value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length covers the data alone, while the checksum covers the type and the data. Type must
// have four characters.
void PutChunk(std::string* out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<DWORD>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out->append(typed);
    PutBigEndian(out, Crc32(reinterpret_cast<const unsigned char*>(typed.data()), typed.size()));
}

// Expects rows from top to bottom with 4 bytes per pixel and no padding between them. The fourth
// byte is dropped, so the picture has no transparency.
std::string EncodePng(int width, int height, const std::vector<BYTE>& bgra) {
    std::string raw;
    // A row takes 3 bytes per pixel and one filter byte: an image 2 wide and 1 high needs 7 bytes.
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Filter type 0: the row follows unchanged.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = &bgra[(static_cast<size_t>(y) * width + x) * 4];
            raw.push_back(static_cast<char>(pixel[2]));
            raw.push_back(static_cast<char>(pixel[1]));
            raw.push_back(static_cast<char>(pixel[0]));
        }
    }
    std::string zlib = "\x78\x01";
    // The Adler-32 checksum that ends a zlib stream, taken over the uncompressed bytes. For the
    // bytes 0 and 255, a goes 1, 256 and b goes 1, 257, which is stored as 0x01010100.
    DWORD a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, as its length field has 16 bits. 70000 bytes
    // become blocks of 65535 and 4465, and the second carries the final flag. The test for offset
    // 0 lets empty input still produce one final block.
    for (size_t offset = 0; offset < raw.size() || offset == 0; offset += 65535) {
        const size_t size = raw.size() - offset < 65535 ? raw.size() - offset : 65535;
        zlib.push_back(offset + size >= raw.size() ? 1 : 0);
        // The length goes low byte first, followed by its complement: 7 is written as 07 00 F8 FF.
        zlib.push_back(static_cast<char>(size & 0xFF));
        zlib.push_back(static_cast<char>(size >> 8));
        zlib.push_back(static_cast<char>(~size & 0xFF));
        zlib.push_back(static_cast<char>((~size >> 8) & 0xFF));
        zlib.append(raw, offset, size);
        if (offset + size >= raw.size())
            break;
    }
    PutBigEndian(&zlib, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(&header, static_cast<DWORD>(width));
    PutBigEndian(&header, static_cast<DWORD>(height));
    // 8 bits per channel, colour type 2 (RGB), then the standard compression and filter methods
    // and no interlacing. The explicit length is needed because the text contains nulls.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "IDAT", zlib);
    PutChunk(&png, "IEND", std::string());
    return png;
}

}  // namespace

// A constructor cannot return a result. Without a process handle, WaitForExit gives false and the
// destructor does nothing.
DrivenProgram::DrivenProgram(const std::wstring& program, const std::wstring& args, const std::wstring& folder) {
    winutil::StartOptions options;
    options.currentFolder = folder;
    winutil::StartProcess(winutil::ProgramCommandLine(program, args), options, &process_);
}

DrivenProgram::~DrivenProgram() {
    if (process_.Process && WaitForSingleObject(process_.Process.Get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.Process.Get(), 0xDEAD);
        // TerminateProcess returns before the process is gone. The wait, up to 10 seconds, gives
        // it time to let go of its files before the test cleans up.
        WaitForSingleObject(process_.Process.Get(), 10000);
    }
}

// False on a timeout, and exitCode is then left untouched. It may be null when the code does not
// matter, and a timeout of 0 merely asks whether the program has ended.
bool DrivenProgram::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    if (!process_.Process || WaitForSingleObject(process_.Process.Get(), timeoutMs) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.Process.Get(), &code))
        return false;
    if (exitCode)
        *exitCode = code;
    return true;
}

std::vector<HWND> VisibleTopWindows(DWORD processId) {
    TopSearch search{processId, {}};
    EnumWindows(CollectTopWindows, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// A null class name or caption matches anything; a given one must match in full. Returns null when
// no window fits in time.
HWND WaitForWindow(DWORD processId, const wchar_t* className, const wchar_t* caption, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : VisibleTopWindows(processId)) {
                // The class is compared first because it needs no message to the window, while
                // reading the caption can wait on a busy program.
                if ((!className || WindowClass(window) == className) && (!caption || Text(window) == caption)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
    // A window that is merely hidden counts as gone too.
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

void Settle(HWND window) {
    // WM_NULL does nothing, but the reply comes when the window's thread is handling messages
    // again, so this waits out a busy handler, up to the send timeout.
    SendWithin(window, WM_NULL, 0, 0);
}

// Searches all descendants, not just direct children, so controls inside nested dialogs are found.
HWND FindControl(HWND window, int controlId) {
    ControlSearch search{controlId};
    EnumChildWindows(window, FindControlProc, reinterpret_cast<LPARAM>(&search));
    return search.visible ? search.visible : search.any;
}

std::wstring WindowClass(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring Text(HWND window) {
    // The length is a hint for the buffer and leaves out the null, hence the extra character. The
    // text may change between the two messages, so the second reply sets the final size.
    const LRESULT length = SendWithin(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendWithin(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::wstring ControlText(HWND window, int controlId) {
    HWND control = FindControl(window, controlId);
    return control ? Text(control) : std::wstring();
}

bool Visible(HWND window) {
    return window && IsWindowVisible(window);
}

bool Enabled(HWND window) {
    return window && IsWindowEnabled(window);
}

bool IsDefaultButton(HWND button) {
    // The button type is a number in the low bits, not a flag, so it is masked out and compared as
    // a whole.
    return (Style(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

LONG_PTR Style(HWND window) {
    return GetWindowLongPtrW(window, GWL_STYLE);
}

LONG_PTR ExStyle(HWND window) {
    return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

RECT RectInParent(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    // GetParent returns the owner for a popup window, so WS_CHILD is checked first. Other windows
    // keep their screen coordinates.
    HWND parent = (Style(window) & WS_CHILD) ? GetParent(window) : nullptr;
    if (parent)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

namespace {

// Whether a user could use the control; the reason when not.
bool Usable(HWND control, int controlId, std::wstring* why) {
    // The checks run from missing to hidden to disabled, so the reason names the first obstacle.
    // The root window is checked as well, because a modal box disables its owner while the
    // controls inside still report themselves enabled.
    std::wstring reason;
    if (!control)
        reason = L"no control " + std::to_wstring(controlId);
    else if (!Visible(control))
        reason = L"control " + std::to_wstring(controlId) + L" is hidden";
    else if (!IsWindowEnabled(control))
        reason = L"control " + std::to_wstring(controlId) + L" is disabled";
    else if (!IsWindowEnabled(GetAncestor(control, GA_ROOT)))
        reason = L"the window of control " + std::to_wstring(controlId) + L" is disabled";
    if (!reason.empty() && why)
        *why = reason;
    return reason.empty();
}

}  // namespace

bool PressButton(HWND window, int controlId, std::wstring* why) {
    HWND button = FindControl(window, controlId);
    if (!Usable(button, controlId, why))
        return false;
    // Posted: a click whose handler opens a box must not block the test.
    PostMessageW(button, BM_CLICK, 0, 0);
    // True says that the click is in the queue, not that it was handled; the test has to wait for
    // its effect.
    return true;
}

bool ClickControl(HWND control, int x, int y, std::wstring* why) {
    if (!Usable(control, control ? GetDlgCtrlID(control) : 0, why))
        return false;
    // The position is relative to the control's own client area, as mouse messages expect.
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(control, WM_MOUSEMOVE, 0, at);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    return true;
}

void PostKey(HWND window, UINT virtualKey, bool alt) {
    const UINT scan = MapVirtualKeyW(virtualKey, 0);
    // Bits 0 to 15 hold the repeat count, 16 to 23 the scan code, and bit 29 says that Alt is
    // down. Enter, scan code 0x1C, gives 0x001C0001, or 0x201C0001 with Alt.
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (alt ? (1 << 29) : 0);
    // Bits 30 and 31 mark a key that was down and is now released: 0xC01C0001 for Enter.
    const LPARAM up = down | (1u << 30) | (1u << 31);
    PostMessageW(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, down);
    PostMessageW(window, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, up);
}

void PostTitleBarClose(HWND topWindow) {
    // Sends the same command as the close button, so the program's own handling runs. It is posted
    // because that handling may open a question box.
    PostMessageW(topWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::vector<std::wstring> ItemTexts(HWND control) {
    std::vector<std::wstring> items;
    const std::wstring kind = WindowClass(control);
    if (kind == L"ListBox" || kind == L"ComboBox") {
        const bool list = kind == L"ListBox";
        // List box and combo box have the same messages under different numbers. The system copies
        // their texts between processes, so no RemoteBlock is needed.
        const LRESULT count = SendWithin(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendWithin(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, i, 0);
            std::wstring text(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
            const LRESULT got = SendWithin(control, list ? LB_GETTEXT : CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
            // An item whose text cannot be read stays in the list as an empty string, so positions
            // still match the control's indexes.
            text.resize(got > 0 ? static_cast<size_t>(got) : 0);
            items.push_back(text);
        }
    } else if (kind == WC_COMBOBOXEXW) {
        const LRESULT count = SendWithin(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            items.push_back(ComboBoxExItemText(control, static_cast<int>(i)));
    } else if (kind == WC_LISTVIEWW) {
        const LRESULT count = SendWithin(control, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            items.push_back(ListViewItemText(control, static_cast<int>(i)));
    }
    return items;
}

int SelectedItem(HWND control) {
    const std::wstring kind = WindowClass(control);
    if (kind == L"ListBox")
        return static_cast<int>(SendWithin(control, LB_GETCURSEL, 0, 0));
    if (kind == L"ComboBox" || kind == WC_COMBOBOXEXW)
        return static_cast<int>(SendWithin(control, CB_GETCURSEL, 0, 0));
    // Starting from -1 searches from the first item on, so with several selected items the lowest
    // index is returned.
    if (kind == WC_LISTVIEWW)
        return static_cast<int>(SendWithin(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return -1;
}

bool SelectItem(HWND control, int index) {
    const std::wstring kind = WindowClass(control);
    const WPARAM id = static_cast<WPARAM>(GetDlgCtrlID(control));
    HWND parent = GetParent(control);
    if (kind == L"ListBox") {
        if (SendWithin(control, LB_SETCURSEL, index, 0) == LB_ERR)
            return false;
        // Setting the selection by message does not notify the parent, so the notification that a
        // user's choice would cause is sent here. Without it the program would not react to the
        // new selection.
        SendWithin(parent, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        return true;
    }
    if (kind == L"ComboBox" || kind == WC_COMBOBOXEXW) {
        if (SendWithin(control, CB_SETCURSEL, index, 0) == CB_ERR)
            return false;
        SendWithin(parent, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        return true;
    }
    if (kind == WC_LISTVIEWW)
        return SetListViewState(control, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return false;
}

bool SetListViewItemState(HWND listView, int index, UINT state, UINT mask) {
    return SetListViewState(listView, index, state, mask);
}

bool ListViewChecked(HWND listView, int index) {
    const LRESULT state = SendWithin(listView, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK);
    // A check box is kept as a state image number in bits 12 to 15: 1 is unchecked and 2 is
    // checked, so 0x2000 shifted by 12 gives 2.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool SetListViewChecked(HWND listView, int index, bool checked) {
    return SetListViewState(listView, index, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool ListViewItemRect(HWND listView, int index, RECT* rect) {
    RemoteBlock block(listView, sizeof(RECT));
    RECT asked = {};
    // The message reads from left which rectangle is wanted and then overwrites the structure with
    // the answer. RECT has the same layout in 32-bit and 64-bit programs.
    asked.left = LVIR_BOUNDS;
    return block.Valid() && block.Write(0, &asked, sizeof asked) &&
           SendWithin(listView, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(block.At(0))) ==
               TRUE &&
           block.Read(0, rect, sizeof *rect);
}

COLORREF ClientPixel(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    handles::ScreenDC screen;
    // Read from the screen and not from the window, so anything that covers the point is what gets
    // measured.
    return screen ? GetPixel(screen.Get(), point.x, point.y) : CLR_INVALID;
}

// Copies what the screen shows in the window's rectangle, including windows in front of it.
// Returns the path of the picture, or an empty string if a step fails.
std::wstring WriteScreenshot(HWND window, const std::wstring& name) {
    RECT rect = {};
    if (!GetWindowRect(window, &rect))
        return std::wstring();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return std::wstring();
    handles::ScreenDC screen;
    handles::MemoryDC memory(screen.Get());
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    handles::UniqueBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!screen || !memory || !bitmap)
        return std::wstring();
    {
        // The inner scope takes the bitmap out of the memory DC again before its pixels are read.
        handles::SelectedObject selected(memory.Get(), bitmap.Get());
        if (!BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY))
            return std::wstring();
    }
    // GDI may batch drawing calls, so the copy has to be finished before bits is read directly.
    GdiFlush();
    // At 32 bits per pixel the rows need no padding, so the image is exactly width * height * 4
    // bytes, as EncodePng expects.
    std::vector<BYTE> pixels(static_cast<BYTE*>(bits), static_cast<BYTE*>(bits) + static_cast<size_t>(width) * height * 4);
    const std::wstring folder = BuildPath(L"screenshots");
    // An existing folder makes this fail harmlessly; if the folder is missing after all, writing
    // the file fails and the result is empty.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + name + L".png";
    return WriteFileBytes(path, EncodePng(width, height, pixels)) ? path : std::wstring();
}

}  // namespace testsupport
