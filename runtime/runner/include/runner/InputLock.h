// The input lock: a screen change (or the shut-down) blocks the window's input until it is done.
// Every Block hands out a token; the block ends when the token is released or destroyed, so a
// block that travels with a kit command or a deferred script ends on failure and on exceptions
// too. A block that outlives its purpose is released by a logged safety release.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Gui {
class RuntimeWindowAbs;
}

class InputLockState;

class InputLockToken
{
public:
    InputLockToken() = default;
    InputLockToken(std::weak_ptr<InputLockState> state, uint64_t id);
    InputLockToken(InputLockToken&& other) noexcept;
    InputLockToken& operator=(InputLockToken&& other) noexcept;
    InputLockToken(const InputLockToken&) = delete;
    InputLockToken& operator=(const InputLockToken&) = delete;
    ~InputLockToken();

    // Ends this block; a second call does nothing.
    void Release();
    bool IsHeld() const { return m_Id != 0; }

private:
    std::weak_ptr<InputLockState> m_State;
    uint64_t m_Id = 0;
};

class InputLock
{
public:
    virtual ~InputLock() = default;
    // Disables the window's input. exempt: never safety-released (the shut-down's own block).
    virtual InputLockToken Block(bool exempt = false) = 0;
    virtual uint32_t BlockCount() const = 0;
};

// The process-wide input lock: the first one registered stays until it is released.
class InputLockHolder
{
public:
    static void Register(std::shared_ptr<InputLock> lock);
    static std::shared_ptr<InputLock> Get();
    static void Clear();

    // The run-mode factory's names: Set keeps the first reference, Reset releases it (the input
    // media goes with its last reference).
    static void Set(std::shared_ptr<InputLock> lock) { Register(std::move(lock)); }
    static void Reset() { Clear(); }
    static bool IsEmpty() { return Get() == nullptr; }

    // Fills the holder with the input media's lock and hands out the handle that owns it from
    // now on: its last release empties the holder. When making the handle throws, the holder is
    // emptied and the exception passes on.
    template <class Alloc = std::allocator<char>>
    static std::shared_ptr<void> TakeOver(std::shared_ptr<InputLock> lock,
                                          const Alloc& alloc = Alloc())
    {
        Set(std::move(lock));
        try {
            return std::shared_ptr<void>(
                nullptr, [](std::nullptr_t) { Reset(); }, alloc);
        } catch (...) {
            Reset();
            throw;
        }
    }
};

// The count, the tokens and the window: what the input media keeps of its lock. GUI thread.
class InputLockState
{
public:
    // Blocks older than this are released by ReleaseStale.
    static constexpr uint32_t SafetyReleaseMs = 10000;

    explicit InputLockState(Platform::Gui::RuntimeWindowAbs& window);

    uint64_t Block(bool exempt);
    // Enables the window again (every release does, an inner one of nested blocks too); the
    // outermost release drops the mouse input that came while input was blocked. Unknown or
    // released tokens are ignored (false).
    bool Release(uint64_t id);
    // Releases every non-exempt block older than SafetyReleaseMs; returns how many.
    int ReleaseStale();
    uint32_t Count() const { return static_cast<uint32_t>(m_Blocks.size()); }

private:
    struct Entry
    {
        uint64_t id;
        uint32_t since;
        bool exempt;
    };
    void DropQueuedMouseInput();

    Platform::Gui::RuntimeWindowAbs& m_Window;
    std::vector<Entry> m_Blocks;
    uint32_t m_BlockTick = 0;
    bool m_HaveBlockTick = false;
    uint64_t m_NextId = 1;
};
