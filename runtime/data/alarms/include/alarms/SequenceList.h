// An ascending list of record sequence numbers that the history keeps per quota and per alarm:
// appended at the back, mostly dropped at the front, emptied and refilled whenever the history
// is renumbered. Its room is kept across that: an assign of no more records than before allocates
// nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Alarm {

class SequenceList
{
public:
    using const_iterator = std::vector<std::uint32_t>::const_iterator;

    const_iterator begin() const { return m_Values.begin() + static_cast<std::ptrdiff_t>(m_Head); }
    const_iterator end() const { return m_Values.end(); }
    bool empty() const { return m_Head == m_Values.size(); }
    std::size_t size() const { return m_Values.size() - m_Head; }
    std::uint32_t back() const { return m_Values.back(); }

    void push_back(std::uint32_t value) { m_Values.push_back(value); }
    void clear()
    {
        m_Values.clear();
        m_Head = 0;
    }

    // Moves the shorter side, as a deque would: dropping near the front costs what lies before.
    void erase(const_iterator at)
    {
        const auto index = static_cast<std::size_t>(at - m_Values.begin());
        if (index - m_Head < m_Values.size() - index) {
            std::copy_backward(m_Values.begin() + static_cast<std::ptrdiff_t>(m_Head),
                               m_Values.begin() + static_cast<std::ptrdiff_t>(index),
                               m_Values.begin() + static_cast<std::ptrdiff_t>(index + 1));
            ++m_Head;
            Compact();
        } else {
            m_Values.erase(at);
        }
    }
    // The value must be in the list.
    void Erase(std::uint32_t value) { erase(std::lower_bound(begin(), end(), value)); }

private:
    // The dropped front is given back to the list's room once it is as long as what is left.
    void Compact()
    {
        if (m_Head >= 32 && m_Head * 2 >= m_Values.size()) {
            m_Values.erase(m_Values.begin(),
                           m_Values.begin() + static_cast<std::ptrdiff_t>(m_Head));
            m_Head = 0;
        }
    }

    std::vector<std::uint32_t> m_Values;
    std::size_t m_Head = 0;
};

} // namespace Alarm
