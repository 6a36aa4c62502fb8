// An owning pointer whose lowest bit marks a borrowed object that must not be deleted.
#pragma once

#include <cstdint>
#include <utility>

namespace Tag {

// Packs an address and a borrowed flag into one word, so objects must lie at even addresses. One
// at 0x1000 is held as 0x1000 when owned and as 0x1001 when borrowed; access masks the bit off,
// and deletion happens only when it is clear. Moves carry the flag along and empty the source, so
// ownership stays with one pointer.
template <typename T> class OwnedPtr
{
public:
    OwnedPtr() = default;
    explicit OwnedPtr(T* object, bool borrowed = false)
        : m_Word(reinterpret_cast<std::uintptr_t>(object) | (borrowed && object ? 1u : 0u))
    {}
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    OwnedPtr(OwnedPtr&& other) noexcept : m_Word(std::exchange(other.m_Word, 0)) {}
    OwnedPtr& operator=(OwnedPtr&& other) noexcept
    {
        Assign(std::move(other));
        return *this;
    }
    ~OwnedPtr() { DeleteOwned(m_Word); }

    // Converts through a typed pointer instead of copying the word, because going from U* to T*
    // can change the address. An owned object is later deleted as a T, so a base class T needs a
    // virtual destructor.
    template <typename U> OwnedPtr(OwnedPtr<U>&& other) noexcept
    {
        // Must be read before Release, which zeroes the flag together with the address.
        const bool borrowed = other.IsBorrowed();
        T* object = other.Release();
        m_Word = reinterpret_cast<std::uintptr_t>(object) | (borrowed && object ? 1u : 0u);
    }

    static OwnedPtr Borrow(T* object) { return OwnedPtr(object, true); }

    // The new object is in place before the old one is deleted, as its destructor may look here.
    void Reset(T* object = nullptr, bool borrowed = false)
    {
        const std::uintptr_t old = m_Word;
        m_Word = reinterpret_cast<std::uintptr_t>(object) | (borrowed && object ? 1u : 0u);
        DeleteOwned(old);
    }
    void Assign(OwnedPtr&& other) noexcept
    {
        if (&other == this)
            return;
        // The word is already zero while the old object's destructor runs, so a look at this
        // pointer from there finds it empty.
        DeleteOwned(std::exchange(m_Word, 0));
        m_Word = std::exchange(other.m_Word, 0);
    }
    // Gives up ownership: the caller deletes an owned object.
    T* Release() noexcept { return Pointer(std::exchange(m_Word, 0)); }

    T* Get() const noexcept { return Pointer(m_Word); }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    bool IsBorrowed() const noexcept { return m_Word > 1 && (m_Word & 1u) != 0; }
    bool IsOwned() const noexcept { return m_Word > 1 && (m_Word & 1u) == 0; }

private:
    template <typename U> friend class OwnedPtr;

    static T* Pointer(std::uintptr_t word) noexcept
    {
        return word > 1 ? reinterpret_cast<T*>(word & ~std::uintptr_t{1}) : nullptr;
    }
    static void DeleteOwned(std::uintptr_t word)
    {
        if (word > 1 && (word & 1u) == 0)
            delete reinterpret_cast<T*>(word);
    }

    std::uintptr_t m_Word = 0;
};

} // namespace Tag
