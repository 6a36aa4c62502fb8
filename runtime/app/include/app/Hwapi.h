// The hardware access layer: result codes, non-volatile memory regions, backlight, the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Hwapi {

enum Result : uint32_t
{
    Success = 0,
    Failure = 1,
    NotSupportedResult = 2,
    InvalidArgument = 3,
    SystemCallFailed = 4,
    AllocationFailure = 9,
    Incompatible = 14,
    InvalidEmulationDrive = 16,
    LastResultCode = 24,
};

enum class MemoryKind : uint32_t
{
    Flash = 0,
    Eeprom = 1,
    Nvram = 2,
};

struct Guid
{
    std::array<uint8_t, 16> bytes{};

    // Lower-case 8-4-4-4-12 of the bytes in memory order; the region file's base name.
    std::string ToString() const;
    // False for any other form.
    static bool Parse(const std::string& text, Guid& guid);
};

// One region as its users see it. Offsets and lengths are checked against the size.
class NonVolatileMemoryAccess
{
public:
    virtual ~NonVolatileMemoryAccess() = default;
    virtual uint32_t GetSize(uint32_t* size) const = 0;
    virtual uint32_t Read(uint32_t offset, void* buffer, uint32_t length) = 0;
    // Durable: journalled beside the region file and synced, so a kill or power loss leaves
    // the old or the new content (an interrupted write is completed by the next open).
    virtual uint32_t Write(uint32_t offset, const void* buffer, uint32_t length) = 0;
    // In place without a sync: in the file, or behind a deferred erase in its journal (a kill
    // loses nothing either way), when it returns; on the disk after the next Sync.
    virtual uint32_t WriteUnsynced(uint32_t offset, const void* buffer, uint32_t length) = 0;
    // Syncs what WriteUnsynced wrote; nothing to do otherwise.
    virtual uint32_t Sync() = 0;
    virtual uint32_t ReadDirect(uint32_t offset, void* buffer, uint32_t length) = 0;
    virtual uint32_t WriteDirect(uint32_t offset, const void* buffer, uint32_t length) = 0;
    // Flash only: 0xFF over the whole region.
    virtual uint32_t Erase() = 0;
    // Flash only: 0xFF over the whole region for every reader at once, without waiting for the
    // disk. Until the layer's thread has brought the erase to the disk, it and the unsynced
    // writes behind it go to a journal beside the region file (a kill or power loss replays
    // it), and reads are served from memory.
    virtual uint32_t EraseUnsynced() = 0;
};

// "HWAPI_Success" ... ; above 24 "HWAPI_LastResultCode".
std::u16string ResultCodeName(uint32_t code);
std::string ResultCodeText(uint32_t code);

// The directory below which the regions lie, in "Flash/", "Eeprom/" and "Nvram/". A Windows-form
// path (drive letter or share) goes through the process's path mapper first. 3 for an empty
// path, 16 for a path that is not absolute or a share without a mapping, 1 when a directory
// cannot be made.
uint32_t NvmSetEmulationPath(const std::string& path);
// Opens or creates the region with exactly these properties; 14 for a file of another size,
// name or GUID, which is left as it is; 9 when the volume has no room for a new region.
uint32_t NvmOpen(const Guid* guid, MemoryKind kind, uint32_t size, const std::u16string& name,
                 NonVolatileMemoryAccess** region);
// Size and name from the file; 1 for a missing file.
uint32_t NvmOpenExisting(const Guid* guid, MemoryKind kind, NonVolatileMemoryAccess** region);
// Moves a damaged region file (and a journal beside it) aside to "<file>.damaged", replacing an
// older one, so that a new region can be made in its place while the old bytes stay for
// inspection. 1 when the region is open, missing or not a regular file.
uint32_t NvmSetAside(const Guid* guid, MemoryKind kind);
// Releases one reference and clears the caller's handle.
uint32_t NvmClose(NonVolatileMemoryAccess** handle);
uint32_t NvmGetSize(NonVolatileMemoryAccess* region, uint32_t* size);
uint32_t NvmRead(NonVolatileMemoryAccess* region, uint32_t offset, void* buffer, uint32_t length);
uint32_t NvmWrite(NonVolatileMemoryAccess* region, uint32_t offset, const void* buffer,
                  uint32_t length);
uint32_t NvmErase(NonVolatileMemoryAccess* region);
// The write of the alarm ring: in the file when it returns; the layer's own thread syncs the
// written regions soon after, coalescing requests, and the last close syncs too.
uint32_t NvmWriteUnsynced(NonVolatileMemoryAccess* region, uint32_t offset, const void* buffer,
                          uint32_t length);
uint32_t NvmSync(NonVolatileMemoryAccess* region);
// The erase of the alarm ring: it counts as one unsynced write and is synced like them.
uint32_t NvmEraseUnsynced(NonVolatileMemoryAccess* region);
// The writes of NvmWriteUnsynced so far in this process, and how many of the first of them the
// layer's thread has synced to the disk: the write that made the first count n is on the disk
// once the second reaches n.
uint64_t NvmUnsyncedWriteCount();
uint64_t NvmSyncedWriteCount();

// The first device below the backlight class directory (HALYARD_BACKLIGHT_DIR, else
// /sys/class/backlight). 3 above 100; 2 without a device; 4 when it cannot be read or written.
uint32_t SetBacklight(uint8_t percent);
uint32_t GetBacklight(uint8_t* percent);

// Every other hardware function of the panel.
uint32_t NotSupported();

uint32_t RegisterThread();
uint32_t UnregisterThread();

} // namespace Hwapi
