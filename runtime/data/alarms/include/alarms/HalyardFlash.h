// The alarm history's access to the panel's non-volatile memory regions: a table of region
// handles, each operation returning the hardware layer's result code.
#pragma once

#include <app/Hwapi.h>

#include <cstdint>
#include <string>
#include <vector>

class HalyardFlash
{
public:
    HalyardFlash() = default;
    // Closes every open region (each close syncs what was written).
    virtual ~HalyardFlash();
    HalyardFlash(const HalyardFlash&) = delete;
    HalyardFlash& operator=(const HalyardFlash&) = delete;

    // An index beyond the table, or an entry that is open where an empty one is needed (or the
    // other way round), gives 3.
    virtual void SetRegionCount(std::uint8_t count);
    virtual std::uint32_t Create(const Hwapi::Guid& id, Hwapi::MemoryKind kind, std::uint32_t size,
                                 const std::u16string& name, std::uint8_t index);
    virtual std::uint32_t Open(const Hwapi::Guid& id, Hwapi::MemoryKind kind, std::uint8_t index);
    // Moves a damaged region that is not open aside, so that Create can make a new one.
    virtual std::uint32_t SetAside(const Hwapi::Guid& id, Hwapi::MemoryKind kind);
    virtual std::uint32_t GetSize(std::uint8_t index, std::uint32_t* size);
    virtual std::uint32_t Read(std::uint8_t index, std::uint32_t offset, void* buffer,
                               std::uint32_t length);
    // In the region file when it returns; synced by the layer within moments and at close.
    virtual std::uint32_t Write(std::uint8_t index, std::uint32_t offset, const void* buffer,
                                std::uint32_t length);
    // At once for every reader of this process; on the disk by the layer's thread, journalled,
    // so that the caller never waits for the disk.
    virtual std::uint32_t Erase(std::uint8_t index);
    virtual std::uint32_t Close(std::uint8_t index);
    // Hooks of other panel hardware; 0 here.
    virtual std::uint32_t QueryStatus() { return 0; }
    virtual std::uint32_t NoteWritePosition(std::uint8_t, std::uint32_t) { return 0; }
    virtual std::uint32_t QueryCompletion() { return 0; }

    // The memory kind the region at the index was opened with.
    Hwapi::MemoryKind GetKind(std::uint8_t index) const;

private:
    Hwapi::NonVolatileMemoryAccess* Handle(std::uint8_t index) const;

    struct Entry
    {
        Hwapi::NonVolatileMemoryAccess* region = nullptr;
        Hwapi::MemoryKind kind = Hwapi::MemoryKind::Flash;
    };
    std::vector<Entry> m_Regions;
};
