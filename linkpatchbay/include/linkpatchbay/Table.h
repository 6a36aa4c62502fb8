// Ordered table of rows by type ID whose lookup fails with "Table look up not found".
#pragma once

#include <linkpatchbay/Exception.h>

#include <cstdint>
#include <map>

namespace KCJ::detail {

template <class Row> class Table
{
public:
    using NotFound = TableNotFound;

    void Insert(uint32_t id, const Row& row) { m_Rows[id] = row; }
    const Row& Find(uint32_t id) const
    {
        auto found = m_Rows.find(id);
        if (found == m_Rows.end()) {
            throw NotFound();
        }
        return found->second;
    }
    std::size_t Size() const { return m_Rows.size(); }

private:
    std::map<uint32_t, Row> m_Rows;
};

} // namespace KCJ::detail
