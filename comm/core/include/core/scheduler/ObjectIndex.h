// Data objects to small numbers: the scheduler's registry looks up every object of a list read,
// so a lookup is one hash and, mostly, one cache line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace kc::Scheduler {

// Open addressing with linear probing; entries are only added, never removed. The table is kept
// at most half full, so a probe rarely goes past the first slot.
template <class Key> class ObjectIndex
{
public:
    static constexpr uint32_t None = std::numeric_limits<uint32_t>::max();

    // The number stored for key, or None.
    uint32_t Find(const Key* key) const
    {
        if (key == nullptr) {
            return m_NullValue;
        }
        if (m_Slots.empty()) {
            return None;
        }
        for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & m_Mask) {
            const Slot& found = m_Slots[slot];
            if (found.key == key) {
                return found.value;
            }
            if (found.key == nullptr) {
                return None;
            }
        }
    }

    bool Contains(const Key* key) const { return Find(key) != None; }

    // Asks for the slot a later Find(key) starts at: a caller looking up many keys in turn lets
    // the table's cache misses overlap instead of waiting for each.
    void Prefetch(const Key* key) const
    {
        if (key != nullptr && !m_Slots.empty()) {
            __builtin_prefetch(&m_Slots[SlotOf(key)]);
        }
    }

    // Adds key with value; a key already present keeps its number (false then).
    bool Insert(const Key* key, uint32_t value)
    {
        if (key == nullptr) {
            if (m_NullValue != None) {
                return false;
            }
            m_NullValue = value;
            ++m_Size;
            return true;
        }
        if (2 * (m_Size + 1) > m_Slots.size()) {
            Grow();
        }
        for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & m_Mask) {
            Slot& place = m_Slots[slot];
            if (place.key == key) {
                return false;
            }
            if (place.key == nullptr) {
                place = {key, value};
                ++m_Size;
                return true;
            }
        }
    }

    std::size_t Size() const { return m_Size; }

    // Every (key, value) pair, in no particular order.
    std::vector<std::pair<const Key*, uint32_t>> Entries() const
    {
        std::vector<std::pair<const Key*, uint32_t>> entries;
        entries.reserve(m_Size);
        if (m_NullValue != None) {
            entries.emplace_back(nullptr, m_NullValue);
        }
        for (const Slot& slot : m_Slots) {
            if (slot.key != nullptr) {
                entries.emplace_back(slot.key, slot.value);
            }
        }
        return entries;
    }

private:
    struct Slot
    {
        const Key* key = nullptr;
        uint32_t value = None;
    };

    // Fibonacci hashing: the object addresses' low bits say little (alignment), the product's
    // high bits mix all of them.
    std::size_t SlotOf(const Key* key) const
    {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_Shift);
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_Slots);
        const std::size_t size = old.empty() ? 64 : old.size() * 2;
        m_Slots.assign(size, Slot{});
        m_Mask = size - 1;
        m_Shift = 64;
        for (std::size_t n = size; n > 1; n /= 2) {
            --m_Shift;
        }
        for (const Slot& slot : old) {
            if (slot.key == nullptr) {
                continue;
            }
            std::size_t place = SlotOf(slot.key);
            while (m_Slots[place].key != nullptr) {
                place = (place + 1) & m_Mask;
            }
            m_Slots[place] = slot;
        }
    }

    std::vector<Slot> m_Slots;
    std::size_t m_Mask = 0;
    unsigned m_Shift = 64;
    std::size_t m_Size = 0;
    uint32_t m_NullValue = None;
};

} // namespace kc::Scheduler
