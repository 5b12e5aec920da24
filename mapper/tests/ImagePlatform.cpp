// Disk images as physical disks, their partitions as volumes, and WMI from association texts, for tests.
#include "ImagePlatform.h"

#include <winioctl.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "winutil/Handles.h"

namespace selkintest {

// Gives tests a platform where image files act as physical disks, the partitions found in them as
// volumes, and text maps as WMI association instances. OpenDevice returns either a device over an
// image or, for a drive letter, one holding a single partition's information; ReadImageLayout
// supplies the partition numbers for both. Error fields on the platform force failures at chosen
// steps, while counters and logs record what the program under test did. CreateKey goes through to
// Win32SelkinPlatform, so it works on the real registry.
std::wstring LogicalDiskPath(wchar_t letter) {
    return std::wstring(L"\\\\TESTHOST\\root\\cimv2:Win32_LogicalDisk.DeviceID=\"") + letter + L":\"";
}

// The partition here is WMI's index, which starts at 0: partition number 3 is "Partition #2".
std::wstring DiskPartitionPath(int disk, int partition) {
    return L"\\\\TESTHOST\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #" + std::to_wstring(disk) +
           L", Partition #" + std::to_wstring(partition) + L"\"";
}

std::wstring DiskDrivePath(int disk) {
    // WMI doubles the backslashes of "\\.\PHYSICALDRIVEn" inside the key value.
    return L"\\\\TESTHOST\\root\\cimv2:Win32_DiskDrive.DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE" + std::to_wstring(disk) +
           L"\"";
}

WmiTextInstance LogicalDiskToPartition(wchar_t letter, int disk, int partition) {
    return {{L"Antecedent", DiskPartitionPath(disk, partition)}, {L"Dependent", LogicalDiskPath(letter)}};
}

// The partition is the Dependent here but the Antecedent in LogicalDiskToPartition. Both texts
// come from DiskPartitionPath, so comparing them joins a drive letter to its disk.
WmiTextInstance DiskDriveToDiskPartition(int disk, int partition) {
    return {{L"Antecedent", DiskDrivePath(disk)}, {L"Dependent", DiskPartitionPath(disk, partition)}};
}

namespace {

// All or nothing: a read that runs past the end of the image comes back short and counts as
// failure.
bool ReadAt(HANDLE h, ULONGLONG offset, void* buffer, DWORD size) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD done = 0;
    return SetFilePointerEx(h, position, nullptr, FILE_BEGIN) && ReadFile(h, buffer, size, &done, nullptr) &&
           done == size;
}

DWORD Le32(const BYTE* p) {
    // The top byte is widened before the shift, because 0x80 or more shifted by 24 does not fit a
    // signed int. The bytes 00 08 00 00 give 0x800, or 2048.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24;
}
ULONGLONG Le64(const BYTE* p) {
    // The high half has to be widened first; shifting a 32-bit value by 32 is undefined.
    return Le32(p) | static_cast<ULONGLONG>(Le32(p + 4)) << 32;
}

void FillPartitionInfo(bool gpt, const ImagePartition& p, PARTITION_INFORMATION_EX* info) {
    // Clears the whole structure, because the MBR and GPT details share a union and just the part
    // that fits the style is filled below.
    std::memset(info, 0, sizeof *info);
    info->PartitionStyle = gpt ? PARTITION_STYLE_GPT : PARTITION_STYLE_MBR;
    info->StartingOffset.QuadPart = static_cast<LONGLONG>(p.offset);
    info->PartitionLength.QuadPart = static_cast<LONGLONG>(p.length);
    info->PartitionNumber = p.number;
    if (gpt) {
        info->Gpt.PartitionType = p.gptType;
        info->Gpt.PartitionId = p.gptId;
    } else {
        info->Mbr.PartitionType = p.mbrType;
        info->Mbr.BootIndicator = p.boot;
        info->Mbr.RecognizedPartition = p.mbrType != 0;
    }
}

// A disk backed by an image file. It owns the file handle but merely borrows the platform, which
// must outlive it; the error settings are looked up on each call, so a test can change them while
// the device is open.
class ImageDiskDevice : public SelkinDevice {
  public:
    ImageDiskDevice(ImageSelkinPlatform* platform, int disk, handles::UniqueFile file)
        : platform_(platform), disk_(disk), file_(std::move(file)) {}

    DWORD Seek(ULONGLONG offset) override {
        // A forced error returns before the file is touched, so the position stays where it was.
        if (platform_->seekError)
            return platform_->seekError;
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(file_.Get(), position, nullptr, FILE_BEGIN))
            return GetLastError();
        // Kept beside the file's own position so that Write can record where it lands.
        offset_ = offset;
        return ERROR_SUCCESS;
    }
    DWORD Read(void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        if (platform_->readError)
            return platform_->readError;
        // Simulates a device that delivers less than asked while reporting success: a 512-byte
        // request yields 256 bytes, and the caller can tell from done alone.
        DWORD want = platform_->shortRead && size > 0 ? size / 2 : size;
        if (!ReadFile(file_.Get(), buffer, want, done, nullptr))
            return GetLastError();
        offset_ += *done;
        return ERROR_SUCCESS;
    }
    DWORD Write(const void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        // Logged before the forced error is checked, so an attempt that fails is recorded too,
        // with the offset at which it would have begun.
        platform_->writes.push_back({disk_, offset_, size});
        if (platform_->writeError)
            return platform_->writeError;
        if (!WriteFile(file_.Get(), buffer, size, done, nullptr))
            return GetLastError();
        offset_ += *done;
        return ERROR_SUCCESS;
    }
    DWORD IoControl(DWORD code, void* out, DWORD outSize, DWORD* returned) override {
        *returned = 0;
        ImageLayout layout;
        if (code == IOCTL_DISK_GET_PARTITION_INFO_EX) {
            if (platform_->partitionInfoError)
                return platform_->partitionInfoError;
            if (outSize < sizeof(PARTITION_INFORMATION_EX))
                return ERROR_INSUFFICIENT_BUFFER;
            // Reading the layout moves the file's position but not offset_, so a Seek belongs
            // between this control code and the next Read or Write.
            if (!ReadImageLayout(file_.Get(), &layout))
                return ERROR_NOT_READY;
            LARGE_INTEGER size;
            GetFileSizeEx(file_.Get(), &size);
            ImagePartition whole;
            // The disk as a whole is described as one entry as long as the image file; its style
            // is what tells a GPT disk from an MBR one.
            whole.length = static_cast<ULONGLONG>(size.QuadPart);
            FillPartitionInfo(layout.gpt, whole, static_cast<PARTITION_INFORMATION_EX*>(out));
            *returned = sizeof(PARTITION_INFORMATION_EX);
            return ERROR_SUCCESS;
        }
        if (code == IOCTL_DISK_GET_DRIVE_LAYOUT_EX) {
            // Recorded before any check, so a test sees every buffer size that was tried,
            // including those refused as too small.
            platform_->layoutBufferSizes.push_back(outSize);
            if (platform_->layoutNeverFits)
                return ERROR_INSUFFICIENT_BUFFER;
            if (!ReadImageLayout(file_.Get(), &layout))
                return ERROR_NOT_READY;
            // Taken by offset because sizeof the structure already contains its first entry. Three
            // partitions need this header plus three entries.
            const DWORD header = offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry);
            DWORD need = header + static_cast<DWORD>(layout.partitions.size() * sizeof(PARTITION_INFORMATION_EX));
            // Nothing is written to a buffer that is too small, and returned stays 0; the caller
            // has to come back with a larger one.
            if (outSize < need)
                return ERROR_INSUFFICIENT_BUFFER;
            auto* d = static_cast<DRIVE_LAYOUT_INFORMATION_EX*>(out);
            std::memset(out, 0, need);
            d->PartitionStyle = layout.gpt ? PARTITION_STYLE_GPT : PARTITION_STYLE_MBR;
            d->PartitionCount = static_cast<DWORD>(layout.partitions.size());
            for (size_t i = 0; i < layout.partitions.size(); i++) {
                PARTITION_INFORMATION_EX info;
                FillPartitionInfo(layout.gpt, layout.partitions[i], &info);
                // Copied by byte position, since the structure declares a single entry and the
                // others lie beyond its declared end.
                std::memcpy(static_cast<BYTE*>(out) + header + i * sizeof info, &info, sizeof info);
            }
            *returned = need;
            return ERROR_SUCCESS;
        }
        return ERROR_INVALID_FUNCTION;
    }

  private:
    ImageSelkinPlatform* platform_;
    int disk_;
    handles::UniqueFile file_;
    ULONGLONG offset_ = 0;
};

// A partition opened as a volume: only its partition information can be asked for.
class ImageVolumeDevice : public SelkinDevice {
  public:
    // Takes its own copy of the partition, so the device stays usable after the image file is
    // closed.
    ImageVolumeDevice(bool gpt, ImagePartition partition) : gpt_(gpt), partition_(partition) {}
    DWORD Seek(ULONGLONG) override { return ERROR_INVALID_FUNCTION; }
    DWORD Read(void*, DWORD, DWORD* done) override {
        *done = 0;
        return ERROR_INVALID_FUNCTION;
    }
    DWORD Write(const void*, DWORD, DWORD* done) override {
        *done = 0;
        return ERROR_ACCESS_DENIED;
    }
    DWORD IoControl(DWORD code, void* out, DWORD outSize, DWORD* returned) override {
        *returned = 0;
        if (code != IOCTL_DISK_GET_PARTITION_INFO_EX)
            return ERROR_INVALID_FUNCTION;
        if (outSize < sizeof(PARTITION_INFORMATION_EX))
            return ERROR_INSUFFICIENT_BUFFER;
        // The answer is the partition as it was when the volume was opened; later changes to the
        // image do not show.
        FillPartitionInfo(gpt_, partition_, static_cast<PARTITION_INFORMATION_EX*>(out));
        *returned = sizeof(PARTITION_INFORMATION_EX);
        return ERROR_SUCCESS;
    }

  private:
    bool gpt_;
    ImagePartition partition_;
};

class TextInstance : public selkin::WmiInstance {
  public:
    explicit TextInstance(WmiTextInstance texts) : texts_(std::move(texts)) {}
    bool GetText(const wchar_t* property, std::wstring* value) override {
        // A property without an entry reads as unreadable, and the caller's string is left alone.
        // Leaving a key out of the map is thus how a test makes GetText fail.
        auto it = texts_.find(property);
        if (it == texts_.end())
            return false;
        *value = it->second;
        return true;
    }

  private:
    WmiTextInstance texts_;
};

class TextEnumeration : public WmiEnumeration {
  public:
    // Works on its own list, so changing the platform's classes does not disturb an enumeration
    // already handed out.
    explicit TextEnumeration(std::vector<WmiTextInstance> all) : all_(std::move(all)) {}
    bool Next(std::unique_ptr<selkin::WmiInstance>* instance) override {
        instance->reset();
        // Once the end is reached, each further call gives false again, with the instance reset to
        // null.
        if (next_ >= all_.size())
            return false;
        instance->reset(new TextInstance(all_[next_++]));
        return true;
    }

  private:
    std::vector<WmiTextInstance> all_;
    size_t next_ = 0;
};

// A real registry key whose writes can be made to fail.
class FailingWriteKey : public SelkinRegistryKey {
  public:
    FailingWriteKey(std::unique_ptr<SelkinRegistryKey> key, LONG error) : key_(std::move(key)), error_(error) {}
    // The write never reaches the real key, so the stored value stays as it was; queries and
    // deletions still go through.
    LONG SetString(const wchar_t*, const std::wstring&) override { return error_; }
    LONG QueryString(const wchar_t* name, DWORD maxChars, std::wstring* value) override {
        return key_->QueryString(name, maxChars, value);
    }
    LONG DeleteValue(const wchar_t* name) override { return key_->DeleteValue(name); }

  private:
    std::unique_ptr<SelkinRegistryKey> key_;
    LONG error_;
};

// Accepts the device path in either letter case: "\\.\PhysicalDrive1" gives 1. A volume path such
// as "\\.\C:" is too short and gives false, which sends OpenDevice on to its volume branch.
bool ParseDiskNumber(const std::wstring& path, int* disk) {
    const std::wstring prefix = L"\\\\.\\PHYSICALDRIVE";
    if (path.size() <= prefix.size() || _wcsnicmp(path.c_str(), prefix.c_str(), prefix.size()) != 0)
        return false;
    std::wstring digits = path.substr(prefix.size());
    if (digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    *disk = std::stoi(digits);
    return true;
}

}  // namespace

// Reads the first two sectors and rebuilds the list from the image on each call, so a table that
// was just rewritten is seen at once. An image shorter than 1024 bytes is refused.
bool ReadImageLayout(HANDLE image, ImageLayout* layout) {
    layout->partitions.clear();
    BYTE sectors[1024];
    if (!ReadAt(image, 0, sectors, sizeof sectors))
        return false;
    // Sector 1 has to decide, because a GPT disk carries a protective MBR in sector 0 that would
    // otherwise pass for a real table.
    layout->gpt = std::memcmp(sectors + 512, "EFI PART", 8) == 0;
    if (!layout->gpt) {
        // Windows numbers the used slots that are not extended, in table order; the others get no number.
        DWORD number = 0;
        // All four slots are added, unused ones too, so the list keeps table order. With types
        // 0x07, 0x0F, 0x07 and 0 the numbers are 1, 0, 2 and 0.
        for (int n = 1; n <= 4; n++) {
            const BYTE* slot = sectors + 0x1BE + (n - 1) * 16;
            ImagePartition p;
            p.boot = slot[0] == 0x80;
            p.mbrType = slot[4];
            // Widened before the multiplication, as a 32-bit product would wrap at 4 GiB, that is
            // from sector 8388608 on.
            p.offset = static_cast<ULONGLONG>(Le32(slot + 8)) * 512;
            p.length = static_cast<ULONGLONG>(Le32(slot + 12)) * 512;
            const bool used = p.mbrType != 0 && p.offset != 0 && p.length != 0;
            const bool extended = p.mbrType == 0x05 || p.mbrType == 0x0F;
            p.number = used && !extended ? ++number : 0;
            layout->partitions.push_back(p);
        }
        return true;
    }
    const BYTE* header = sectors + 512;
    // The GPT header holds the first sector of the entry array at byte 72, the number of entries
    // at 80 and the size of one entry at 84.
    ULONGLONG entriesLba = Le64(header + 72);
    DWORD count = Le32(header + 80);
    DWORD entrySize = Le32(header + 84);
    // Refuses entries below the GPT minimum of 128 bytes and more than 1024 of them before the
    // buffer is sized from these two values.
    if (entrySize < 128 || count > 1024)
        return false;
    std::vector<BYTE> entries(static_cast<size_t>(count) * entrySize);
    if (!ReadAt(image, entriesLba * 512, entries.data(), static_cast<DWORD>(entries.size())))
        return false;
    static const GUID zero = {};
    DWORD number = 0;
    for (DWORD i = 0; i < count; i++) {
        // Steps by the size the header states, not by a fixed 128, so larger entries are read
        // correctly as well.
        const BYTE* e = entries.data() + static_cast<size_t>(i) * entrySize;
        ImagePartition p;
        std::memcpy(&p.gptType, e, sizeof(GUID));
        // An all-zero type marks an unused entry. It is left out and takes no number, so used
        // entries at positions 0 and 2 become partitions 1 and 2.
        if (IsEqualGUID(p.gptType, zero))
            continue;
        std::memcpy(&p.gptId, e + 16, sizeof(GUID));
        ULONGLONG first = Le64(e + 32), last = Le64(e + 40);
        p.offset = first * 512;
        // The last sector belongs to the partition, hence the + 1: 2048 to 4095 is 2048 sectors,
        // or 1 MiB.
        p.length = (last - first + 1) * 512;
        p.number = ++number;
        layout->partitions.push_back(p);
    }
    return true;
}

// The test's own table comes first; a letter missing from it is looked up among the system's real
// device definitions, so one mapped during the test resolves as well.
bool ImageSelkinPlatform::ResolveVolume(wchar_t letter, int* disk, int* partition) const {
    auto it = volumes.find(letter);
    if (it != volumes.end()) {
        *disk = it->second.first;
        *partition = it->second.second;
        return true;
    }
    wchar_t drive[3] = {letter, L':', 0};
    wchar_t target[512] = {};
    if (!QueryDosDeviceW(drive, target, 512))
        return false;
    // Both numbers must be found: "\Device\Harddisk1\Partition3" gives disk 1, partition 3, while
    // "\Device\HarddiskVolume3" does not match and gives false.
    return swscanf(target, L"\\Device\\Harddisk%d\\Partition%d", disk, partition) == 2;
}

DWORD ImageSelkinPlatform::OpenDevice(const std::wstring& path,
                                      DeviceAccess access,
                                      std::unique_ptr<SelkinDevice>* device) {
    device->reset();
    int disk = 0;
    if (ParseDiskNumber(path, &disk)) {
        auto it = disks.find(disk);
        if (it == disks.end())
            return ERROR_FILE_NOT_FOUND;
        if (access == DeviceAccess::Write) {
            // Counted before the forced error, so a refused open for writing still shows.
            writeOpens++;
            if (openForWriteError)
                return openForWriteError;
        }
        DWORD desired = access == DeviceAccess::Write ? GENERIC_WRITE : GENERIC_READ;
        DWORD share = access == DeviceAccess::Write ? FILE_SHARE_WRITE : FILE_SHARE_READ | FILE_SHARE_WRITE;
        handles::UniqueFile h(CreateFileW(it->second.c_str(), desired, share, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!h)
            return GetLastError();
        device->reset(new ImageDiskDevice(this, disk, std::move(h)));
        return ERROR_SUCCESS;
    }
    // "\\.\X:"
    if (path.size() == 6 && path.compare(0, 4, L"\\\\.\\") == 0 && path[5] == L':') {
        int partition = 0;
        // The count test also protects the lookup below: indexing the map with an unknown disk
        // would add an empty entry for it.
        if (!ResolveVolume(path[4], &disk, &partition) || disks.count(disk) == 0)
            return ERROR_FILE_NOT_FOUND;
        handles::UniqueFile h(CreateFileW(disks[disk].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        if (!h)
            return GetLastError();
        ImageLayout layout;
        bool read = ReadImageLayout(h.Get(), &layout);
        // The layout is already in memory, so the image is closed here and the volume device holds
        // no file.
        h.Reset();
        if (!read)
            return ERROR_NOT_READY;
        for (const auto& p : layout.partitions) {
            // Compared by partition number and not by position in the list, since an extended or
            // unused MBR slot shifts the two apart.
            if (static_cast<int>(p.number) == partition) {
                device->reset(new ImageVolumeDevice(layout.gpt, p));
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_FILE_NOT_FOUND;
}

HRESULT ImageSelkinPlatform::InitializeCom() {
    comInitCalls++;
    if (failStep == WmiStep::ComInit)
        return RPC_E_CHANGED_MODE;
    // A forced failure returns before this, so it leaves nothing to balance. S_FALSE set as
    // comInitResult does count and needs its UninitializeCom.
    comDepth++;
    return comInitResult;
}

void ImageSelkinPlatform::UninitializeCom() {
    // Flags an end without a matching start, and an end while the locator or the connection is
    // still held: ReleaseWmi has to come first.
    if (comDepth == 0 || locator_ || connected_)
        comMisused = true;
    if (comDepth > 0)
        comDepth--;
}

HRESULT ImageSelkinPlatform::InitializeComSecurity() {
    // Wrong order is noted rather than refused, so the run goes on and the test checks comMisused
    // afterwards.
    if (comDepth == 0)
        comMisused = true;
    return failStep == WmiStep::ComSecurity ? RPC_E_TOO_LATE : S_OK;
}

HRESULT ImageSelkinPlatform::CreateWmiLocator() {
    if (comDepth == 0)
        comMisused = true;
    if (failStep == WmiStep::Locator)
        return REGDB_E_CLASSNOTREG;
    locator_ = true;
    return S_OK;
}

WmiResult ImageSelkinPlatform::ConnectWmi(const wchar_t* wmiNamespace) {
    if (!locator_ || std::wstring(wmiNamespace) != L"root\\cimv2")
        comMisused = true;
    if (failStep == WmiStep::NamespaceName)
        return WmiResult::NameNotAllocated;
    if (failStep == WmiStep::Connect)
        return WmiResult::Failed;
    connected_ = true;
    return WmiResult::Ok;
}

void ImageSelkinPlatform::ReleaseWmi() {
    locator_ = false;
    connected_ = false;
}

WmiResult ImageSelkinPlatform::EnumerateInstances(const wchar_t* className,
                                                  std::unique_ptr<WmiEnumeration>* instances) {
    instances->reset();
    if (!connected_) {
        comMisused = true;
        return WmiResult::Failed;
    }
    // Failures are set per class name, so a test can let one enumeration succeed and the next one
    // fail.
    auto failure = enumerationFailures.find(className);
    if (failure != enumerationFailures.end())
        return failure->second;
    // A copy, so the rows added below do not pile up in the test's table from call to call. A
    // class without an entry gives an empty enumeration, not an error.
    std::vector<WmiTextInstance> all = wmiClasses[className];
    if (wmiFollowsDefinitions && std::wstring(className) == L"Win32_LogicalDiskToPartition") {
        // As Windows reports a defined letter: on the partition whose number is WMI's index + 1.
        for (wchar_t letter = L'A'; letter <= L'Z'; letter++) {
            wchar_t drive[3] = {letter, L':', 0};
            wchar_t target[512] = {};
            int disk = 0, partition = 0;
            if (QueryDosDeviceW(drive, target, 512) &&
                swscanf(target, L"\\Device\\Harddisk%d\\Partition%d", &disk, &partition) == 2 &&
                disks.count(disk) != 0) {
                // A definition ending in "Partition3" becomes "Partition #2" in the WMI text.
                all.push_back(LogicalDiskToPartition(letter, disk, partition - 1));
            }
        }
    }
    instances->reset(new TextEnumeration(all));
    return WmiResult::Ok;
}

DWORD ImageSelkinPlatform::GetUsedDriveLetters() {
    // The separate switch lets a test force a mask of 0, which stands for failure, and still tell
    // it from no override.
    return overrideUsedLetters ? usedLetters : Win32SelkinPlatform::GetUsedDriveLetters();
}

DWORD ImageSelkinPlatform::GetFileSystemName(const std::wstring& root, std::wstring* name) {
    int disk = 0, partition = 0;
    if (root.empty() || !ResolveVolume(root[0], &disk, &partition))
        return ERROR_PATH_NOT_FOUND;
    // File systems are kept by disk and partition, not by letter, so a newly mapped letter finds
    // the name of the partition behind it. A partition without an entry acts like a volume Windows
    // cannot recognise.
    auto it = fileSystems.find({disk, partition});
    if (it == fileSystems.end())
        return ERROR_UNRECOGNIZED_VOLUME;
    *name = it->second;
    return ERROR_SUCCESS;
}

LONG ImageSelkinPlatform::CreateKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) {
    key->reset();
    if (createKeyError)
        return createKeyError;
    LONG rc = Win32SelkinPlatform::CreateKey(subKey, key);
    // The key really is created first; after that its writes alone fail. The wrapper takes the key
    // over before reset stores it, so the real key is not closed in between.
    if (rc == ERROR_SUCCESS && setStringError)
        key->reset(new FailingWriteKey(std::move(*key), setStringError));
    return rc;
}

}  // namespace selkintest
