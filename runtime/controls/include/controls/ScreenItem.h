// The identity of the runtime's own items in the kit's object tree.
#pragma once

#include <cstdint>

class CGUIObject;

namespace Controls {

inline constexpr std::uint32_t ScreenItemMarker = 0xEA12EA45u;

// Screens and the root visualization recognise and query their items through it.
class ScreenItem
{
public:
    virtual ~ScreenItem() = default;
    virtual bool GetItemFlag() const = 0;
    virtual std::uint16_t GetItemType() const = 0;
    virtual std::uint32_t GetItemNumber() const = 0;
    // Object controls draw their overlay and fixed elements; composites have nothing to draw.
    virtual bool DrawFixedElements() { return false; }

    // The item behind a kit object; null for a plain kit object.
    static ScreenItem* Of(CGUIObject* object);
    // An item that covers its rectangle for the visualization's cover test: item flag clear and
    // neither a line nor a polygon.
    static bool CoversRectangle(const ScreenItem& item);
};

// The identity word every screen item keeps beside its kit object.
class ItemMarker
{
public:
    std::uint32_t GetMarker() const { return m_Marker; }

private:
    std::uint32_t m_Marker = ScreenItemMarker;
};

} // namespace Controls
