// The base of the lists that the selection dialog shows: files, users, groups, recipe entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Controls {

// The control whose colours a list takes.
class SelectionOwnerAbs
{
public:
    virtual ~SelectionOwnerAbs() = default;
    virtual uint32_t GetTextColour() const = 0;
    virtual uint32_t GetBackgroundColour() const = 0;
    virtual uint32_t ApplyAlpha(uint32_t colour) const = 0;
};

class FileSelection
{
public:
    // Mode 1 file-like lists (files, users, groups, members, archives), 2 user-name lists,
    // 3 recipe entries.
    FileSelection(SelectionOwnerAbs* owner, uint8_t mode, uint32_t flags)
        : m_Owner(owner), m_Mode(mode), m_Flags(flags)
    {}
    virtual ~FileSelection() = default;

    virtual std::size_t GetRowCount() const = 0;
    virtual std::string GetRowText(std::size_t row) const = 0;
    // The row the dialog opens on.
    virtual std::size_t GetPreselectedRow() const { return 0; }

    // The owner's colours with its alpha; black text on grey without an owner.
    uint32_t GetTextColour() const
    {
        return m_Owner != nullptr ? m_Owner->ApplyAlpha(m_Owner->GetTextColour()) : 0xFF000000u;
    }
    uint32_t GetBackgroundColour() const
    {
        return m_Owner != nullptr ? m_Owner->ApplyAlpha(m_Owner->GetBackgroundColour())
                                  : 0xFFC0C0C0u;
    }
    SelectionOwnerAbs* GetOwner() const { return m_Owner; }
    uint8_t GetMode() const { return m_Mode; }
    uint32_t GetFlags() const { return m_Flags; }

private:
    SelectionOwnerAbs* m_Owner;
    uint8_t m_Mode;
    uint32_t m_Flags;
};

} // namespace Controls
