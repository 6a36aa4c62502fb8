// The project's special-function permission table: which callers may start which id.
#pragma once

#include <sf/Caller.h>

#include <cstddef>
#include <cstdint>
#include <map>

namespace SF::detail {

class Permissions
{
public:
    // A second record of an id keeps the first record's mask.
    void Insert(std::uint16_t id, std::uint8_t mask);

    // Ids from 0xFF00 up are the runtime's own and pass without an entry, except 0xFF00 for the
    // PLC; any other id needs an entry whose mask shares a bit with the caller.
    bool IsAllowed(std::uint16_t id, Caller caller) const;

    bool Empty() const { return m_Masks.empty(); }
    std::size_t Size() const { return m_Masks.size(); }

private:
    std::map<std::uint16_t, std::uint8_t> m_Masks;
};

// Without a table (the project gives none) every id runs for the screen, the scripts and the PLC;
// the runtime's own ids keep their rule.
bool IsAllowed(const Permissions* table, std::uint16_t id, Caller caller);

} // namespace SF::detail
