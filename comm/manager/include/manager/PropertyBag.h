// Key/value bag with any-typed values, kept sorted by key: connection properties and tag addresses.
#pragma once

#include <algorithm>
#include <any>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace kc::Utility {

template <class Key, class Compare = std::less<Key>> class PropertyBag
{
public:
    using Entry = std::pair<Key, std::any>;
    using Container = std::vector<Entry>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;

    PropertyBag() = default;
    explicit PropertyBag(Compare compare) : m_Compare(std::move(compare)) {}

    // The value slot of the key; a new key gets an empty value in key order.
    std::any& operator[](const Key& key)
    {
        auto position = LowerBound(key);
        if (position == m_Entries.end() || !Equal(position->first, key)) {
            position = m_Entries.insert(position, Entry(key, std::any()));
        }
        return position->second;
    }

    // Inserts the pair in key order, or replaces the value of a present key.
    void Set(const Key& key, std::any value) { (*this)[key] = std::move(value); }

    iterator Find(const Key& key)
    {
        auto position = LowerBound(key);
        return position != m_Entries.end() && Equal(position->first, key) ? position
                                                                          : m_Entries.end();
    }
    const_iterator Find(const Key& key) const
    {
        auto position = LowerBound(key);
        return position != m_Entries.end() && Equal(position->first, key) ? position
                                                                          : m_Entries.end();
    }
    bool Contains(const Key& key) const { return Find(key) != m_Entries.end(); }

    // The value when the key is present and holds exactly a T; null otherwise.
    template <class T> const T* Get(const Key& key) const
    {
        auto position = Find(key);
        return position != m_Entries.end() ? std::any_cast<T>(&position->second) : nullptr;
    }

    // Hands out a value of exactly type T and removes the pair; on a missing key or another type
    // the bag and the output stay unchanged and the result is false.
    template <class T> bool Take(const Key& key, T& value)
    {
        auto position = Find(key);
        if (position == m_Entries.end()) {
            return false;
        }
        T* stored = std::any_cast<T>(&position->second);
        if (stored == nullptr) {
            return false;
        }
        value = std::move(*stored);
        m_Entries.erase(position);
        return true;
    }

    bool Erase(const Key& key)
    {
        auto position = Find(key);
        if (position == m_Entries.end()) {
            return false;
        }
        m_Entries.erase(position);
        return true;
    }

    std::size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    void Reserve(std::size_t count) { m_Entries.reserve(count); }
    void Clear() { m_Entries.clear(); }

    // The pairs in key order.
    iterator begin() { return m_Entries.begin(); }
    iterator end() { return m_Entries.end(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }

private:
    iterator LowerBound(const Key& key)
    {
        return std::lower_bound(
            m_Entries.begin(), m_Entries.end(), key,
            [this](const Entry& entry, const Key& k) { return m_Compare(entry.first, k); });
    }
    const_iterator LowerBound(const Key& key) const
    {
        return std::lower_bound(
            m_Entries.begin(), m_Entries.end(), key,
            [this](const Entry& entry, const Key& k) { return m_Compare(entry.first, k); });
    }
    bool Equal(const Key& a, const Key& b) const { return !m_Compare(a, b) && !m_Compare(b, a); }

    Container m_Entries;
    Compare m_Compare;
};

} // namespace kc::Utility
