// Where the operator left each popup: one process-wide map per popup family in this run, and the
// configuration's position records across runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class ConfigurationAbs;

namespace Screens {

class PopupPositionStore
{
public:
    using Position = std::pair<float, float>;
    using PositionMap = std::map<int32_t, Position>;
    using LoadFunction = std::function<bool(uint32_t id, int16_t& x, int16_t& y)>;
    using StoreFunction = std::function<void(uint32_t id, int16_t x, int16_t y)>;

    PopupPositionStore(PositionMap& map, LoadFunction load, StoreFunction store);

    // The stores of popup windows and of keyboards over the configuration's dialog and keyboard
    // records; each family shares one position map.
    static PopupPositionStore ForDialogs(ConfigurationAbs& configuration);
    // Over records of 16-bit words, which hold the coordinates as signed numbers.
    static PopupPositionStore OverWords(PositionMap& map,
                                        std::function<bool(uint32_t, uint16_t&, uint16_t&)> read,
                                        std::function<void(uint32_t, uint16_t, uint16_t)> write);
    static PopupPositionStore ForKeyboards(ConfigurationAbs& configuration);
    static PositionMap& DialogMap();
    static PositionMap& KeyboardMap();

    // Into the map, and written out as whole 16-bit numbers.
    void Remember(int32_t id, float x, float y);
    // The map's position, else the stored one, else (0, 0).
    Position Load(int32_t id) const;
    // A position is in the map or stored.
    bool Knows(int32_t id) const;
    // The map's position, else the stored one; false when neither has one.
    bool Find(int32_t id, Position& out) const;
    // Into the map unless the id is already there.
    void Note(int32_t id, float x, float y);

private:
    PositionMap* m_Map;
    LoadFunction m_Load;
    StoreFunction m_Store;
};

} // namespace Screens
