// Owners of operating-system handles that carry their close function with them.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace Tiller::Utility {

// Holds a handle and the function that releases it. The function runs once, when the owner is
// destroyed, reset or assigned to while it holds a handle other than None; then handle and
// function are cleared. Moving releases the target's own handle first, then takes the source's
// handle and function and leaves the source empty. Not copyable.
template <typename Handle, Handle None> class ScopedOwner
{
public:
    using HandleType = Handle;
    using Deleter = std::function<void(Handle)>;

    static constexpr Handle NoHandle = None;

    ScopedOwner() = default;
    ScopedOwner(Handle handle, Deleter deleter) : m_Handle(handle), m_Deleter(std::move(deleter)) {}
    ~ScopedOwner() { Reset(); }

    ScopedOwner(const ScopedOwner&) = delete;
    ScopedOwner& operator=(const ScopedOwner&) = delete;

    ScopedOwner(ScopedOwner&& other) noexcept
        : m_Handle(std::exchange(other.m_Handle, None)),
          m_Deleter(std::exchange(other.m_Deleter, nullptr))
    {}

    ScopedOwner& operator=(ScopedOwner&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_Handle = std::exchange(other.m_Handle, None);
            m_Deleter = std::exchange(other.m_Deleter, nullptr);
        }
        return *this;
    }

    // Releases the current handle, then holds the given one (by default: nothing).
    void Reset(Handle handle = None, Deleter deleter = nullptr)
    {
        Free();
        m_Handle = handle;
        m_Deleter = std::move(deleter);
    }

    Handle Get() const { return m_Handle; }
    bool IsValid() const { return m_Handle != None; }
    explicit operator bool() const { return IsValid(); }

protected:
    // Releases the handle and keeps the function.
    void Free()
    {
        Handle handle = std::exchange(m_Handle, None);
        if (handle != None && m_Deleter) {
            m_Deleter(handle);
        }
    }

private:
    Handle m_Handle = None;
    Deleter m_Deleter;
};

// A pointer-sized handle; null means none.
class ScopedResource : public ScopedOwner<void*, nullptr>
{
public:
    using ScopedOwner::ScopedOwner;
};

// A descriptor-like handle; all bits set (-1) means none, so 0 is a valid handle.
class ScopedHandle : public ScopedOwner<intptr_t, -1>
{
public:
    using ScopedOwner::ScopedOwner;

    // Releases a valid handle and leaves the owner holding none.
    void Close() { Free(); }
};

} // namespace Tiller::Utility
