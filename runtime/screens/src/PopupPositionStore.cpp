/*
 * Remembers popup positions by id in two layers: a map that lives as long as the process, and load
 * and store functions over the configuration. Remember writes to both, while lookups ask the map
 * first and the configuration only when the map has no entry. Stores are cheap to create, since
 * those of one kind share the same map. Dialogs and keyboards have separate maps, so equal ids do
 * not clash.
 */
#include <screens/PopupPositionStore.h>

#include <app/ConfigurationAbs.h>

#include <cmath>
#include <stdexcept>

namespace Screens {

namespace {

// The configuration keeps 16-bit words; positions are signed, so a popup dragged past the left
// or top edge comes back where it was.
PopupPositionStore::LoadFunction
SignedLoad(std::function<bool(uint32_t, uint16_t&, uint16_t&)> read)
{
    return [read = std::move(read)](uint32_t id, int16_t& x, int16_t& y) {
        uint16_t ux = 0;
        uint16_t uy = 0;
        const bool found = read(id, ux, uy);
        // A stored 65526 comes back as -10. The words are copied even when nothing was found, so
        // callers must check the result first.
        x = static_cast<int16_t>(ux);
        y = static_cast<int16_t>(uy);
        return found;
    };
}

PopupPositionStore::StoreFunction
SignedStore(std::function<void(uint32_t, uint16_t, uint16_t)> write)
{
    return [write = std::move(write)](uint32_t id, int16_t x, int16_t y) {
        write(id, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    };
}

int16_t Cut16(float v)
{
    // Cuts toward zero, so -3.7 becomes -3. The step through 32 bits matters because converting a
    // float straight to a type too small for it is undefined.
    return static_cast<int16_t>(static_cast<int32_t>(std::trunc(v)));
}

} // namespace

PopupPositionStore::PopupPositionStore(PositionMap& map, LoadFunction load, StoreFunction store)
    : m_Map(&map), m_Load(std::move(load)), m_Store(std::move(store))
{}

PopupPositionStore::PositionMap& PopupPositionStore::DialogMap()
{
    static PositionMap map;
    return map;
}

PopupPositionStore::PositionMap& PopupPositionStore::KeyboardMap()
{
    static PositionMap map;
    return map;
}

PopupPositionStore
PopupPositionStore::OverWords(PositionMap& map,
                              std::function<bool(uint32_t, uint16_t&, uint16_t&)> read,
                              std::function<void(uint32_t, uint16_t, uint16_t)> write)
{
    return PopupPositionStore(map, SignedLoad(std::move(read)), SignedStore(std::move(write)));
}

namespace {

using Reader = bool (ConfigurationAbs::*)(uint32_t, uint16_t&, uint16_t&) const;
using Writer = void (ConfigurationAbs::*)(uint32_t, uint16_t, uint16_t);

// The functions keep a reference to the configuration, which must therefore outlive the store and
// its copies.
PopupPositionStore OverRecords(PopupPositionStore::PositionMap& map,
                               ConfigurationAbs& configuration, Reader read, Writer write)
{
    return PopupPositionStore::OverWords(
        map,
        [&configuration, read](uint32_t id, uint16_t& x, uint16_t& y) {
            return (configuration.*read)(id, x, y);
        },
        [&configuration, write](uint32_t id, uint16_t x, uint16_t y) {
            (configuration.*write)(id, x, y);
        });
}

} // namespace

PopupPositionStore PopupPositionStore::ForDialogs(ConfigurationAbs& configuration)
{
    return OverRecords(DialogMap(), configuration, &ConfigurationAbs::GetDialogPos,
                       &ConfigurationAbs::SetDialogPos);
}

PopupPositionStore PopupPositionStore::ForKeyboards(ConfigurationAbs& configuration)
{
    return OverRecords(KeyboardMap(), configuration, &ConfigurationAbs::GetKeyboardPos,
                       &ConfigurationAbs::SetKeyboardPos);
}

// The map is updated first, so the position is known for this run even if the missing store
// function then throws. The map takes the position uncut, the configuration whole numbers: 10.7 is
// stored as 10.
void PopupPositionStore::Remember(int32_t id, float x, float y)
{
    (*m_Map)[id] = Position(x, y);
    if (!m_Store)
        throw std::bad_function_call();
    m_Store(static_cast<uint32_t>(id), Cut16(x), Cut16(y));
}

// An id unknown to both layers gives (0, 0), which cannot be told from a stored (0, 0); Find makes
// that difference. What is loaded here is not added to the map.
PopupPositionStore::Position PopupPositionStore::Load(int32_t id) const
{
    const auto found = m_Map->find(id);
    if (found != m_Map->end())
        return found->second;
    if (!m_Load)
        throw std::bad_function_call();
    int16_t x = 0;
    int16_t y = 0;
    // Reset because the load function may have written to both even though it reports failure.
    if (!m_Load(static_cast<uint32_t>(id), x, y)) {
        x = 0;
        y = 0;
    }
    return Position(static_cast<float>(x), static_cast<float>(y));
}

// Returns false for an unknown id and leaves out untouched. Unlike Load, it treats a missing load
// function as not found and does not throw.
bool PopupPositionStore::Find(int32_t id, Position& out) const
{
    const auto found = m_Map->find(id);
    if (found != m_Map->end()) {
        out = found->second;
        return true;
    }
    int16_t x = 0;
    int16_t y = 0;
    if (!m_Load || !m_Load(static_cast<uint32_t>(id), x, y))
        return false;
    out = Position(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool PopupPositionStore::Knows(int32_t id) const
{
    Position ignored;
    return Find(id, ignored);
}

void PopupPositionStore::Note(int32_t id, float x, float y)
{
    // An entry already in the map wins, so a noted position never replaces a remembered one. The
    // configuration is not written.
    m_Map->emplace(id, Position(x, y));
}

} // namespace Screens
