/*
 * Keeps a table of non-volatile memory regions addressed by a small slot index and forwards region
 * operations to the Hwapi layer. A slot is filled by Create or Open, and the read, write, erase
 * and size calls look its region up through Handle. A bad index or an empty slot yields
 * InvalidArgument before the layer is reached.
 */
#include <alarms/HalyardFlash.h>

HalyardFlash::~HalyardFlash()
{
    for (Entry& entry : m_Regions) {
        Hwapi::NvmClose(&entry.region);
    }
}

void HalyardFlash::SetRegionCount(std::uint8_t count)
{
    // Regions past the new end are closed before resize drops their handles: going from 5 to 3
    // closes slots 3 and 4. Growing skips the loop.
    for (std::size_t i = count; i < m_Regions.size(); ++i) {
        Hwapi::NvmClose(&m_Regions[i].region);
    }
    m_Regions.resize(count);
}

std::uint32_t HalyardFlash::Create(const Hwapi::Guid& id, Hwapi::MemoryKind kind,
                                   std::uint32_t size, const std::u16string& name,
                                   std::uint8_t index)
{
    // An occupied slot is refused, since opening over it would lose the handle it holds.
    if (index >= m_Regions.size() || m_Regions[index].region) {
        return Hwapi::InvalidArgument;
    }
    // Stored before the open, so GetKind reports this kind even if the open fails.
    m_Regions[index].kind = kind;
    return Hwapi::NvmOpen(&id, kind, size, name, &m_Regions[index].region);
}

std::uint32_t HalyardFlash::Open(const Hwapi::Guid& id, Hwapi::MemoryKind kind, std::uint8_t index)
{
    if (index >= m_Regions.size() || m_Regions[index].region) {
        return Hwapi::InvalidArgument;
    }
    m_Regions[index].kind = kind;
    return Hwapi::NvmOpenExisting(&id, kind, &m_Regions[index].region);
}

std::uint32_t HalyardFlash::SetAside(const Hwapi::Guid& id, Hwapi::MemoryKind kind)
{
    // Works by id and kind alone; no slot is read or changed.
    return Hwapi::NvmSetAside(&id, kind);
}

Hwapi::NonVolatileMemoryAccess* HalyardFlash::Handle(std::uint8_t index) const
{
    // Null covers both a bad index and an empty slot, so callers need one test.
    return index < m_Regions.size() ? m_Regions[index].region : nullptr;
}

std::uint32_t HalyardFlash::GetSize(std::uint8_t index, std::uint32_t* size)
{
    auto* region = Handle(index);
    return region ? Hwapi::NvmGetSize(region, size) : Hwapi::InvalidArgument;
}

std::uint32_t HalyardFlash::Read(std::uint8_t index, std::uint32_t offset, void* buffer,
                                 std::uint32_t length)
{
    auto* region = Handle(index);
    return region ? Hwapi::NvmRead(region, offset, buffer, length) : Hwapi::InvalidArgument;
}

std::uint32_t HalyardFlash::Write(std::uint8_t index, std::uint32_t offset, const void* buffer,
                                  std::uint32_t length)
{
    auto* region = Handle(index);
    return region ? Hwapi::NvmWriteUnsynced(region, offset, buffer, length)
                  : Hwapi::InvalidArgument;
}

std::uint32_t HalyardFlash::Erase(std::uint8_t index)
{
    auto* region = Handle(index);
    // The ring erases a block on the GUI thread as it moves on: the layer brings the erase to
    // the disk on its own thread, journalled, as it syncs the entries.
    return region ? Hwapi::NvmEraseUnsynced(region) : Hwapi::InvalidArgument;
}

std::uint32_t HalyardFlash::Close(std::uint8_t index)
{
    if (!Handle(index)) {
        return Hwapi::InvalidArgument;
    }
    return Hwapi::NvmClose(&m_Regions[index].region);
}

Hwapi::MemoryKind HalyardFlash::GetKind(std::uint8_t index) const
{
    // A bad index also gives Flash, so the result does not prove that the slot exists.
    return index < m_Regions.size() ? m_Regions[index].kind : Hwapi::MemoryKind::Flash;
}
