/*
 * Disables the window's input while blocks are held. InputLockState keeps the list of blocks, and
 * an InputLockToken owns one of them and gives it back when destroyed. ReleaseStale ends blocks
 * that have lasted too long, and InputLockHolder shares one lock with the rest of the process
 * under a mutex.
 */
#include <runner/InputLock.h>

#include <platform/Clock.h>
#include <platform/gui/RuntimeWindow.h>
#include <services/LogSetup.h>

#include <algorithm>

namespace {
std::mutex g_HolderMutex;
std::shared_ptr<InputLock> g_Holder;
} // namespace

InputLockToken::InputLockToken(std::weak_ptr<InputLockState> state, uint64_t id)
    : m_State(std::move(state)), m_Id(id)
{}

InputLockToken::InputLockToken(InputLockToken&& other) noexcept
    : m_State(std::move(other.m_State)), m_Id(other.m_Id)
{
    // Id 0 means that no block is owned, so the moved-from token releases nothing.
    other.m_Id = 0;
}

InputLockToken& InputLockToken::operator=(InputLockToken&& other) noexcept
{
    if (this != &other) {
        // The block held so far is given back first; overwriting its id would leave it in the
        // list.
        Release();
        m_State = std::move(other.m_State);
        m_Id = other.m_Id;
        other.m_Id = 0;
    }
    return *this;
}

InputLockToken::~InputLockToken()
{
    Release();
}

void InputLockToken::Release()
{
    if (m_Id == 0)
        return;
    // The token holds the state weakly, so it may outlive it; there is then nothing to release.
    if (auto state = m_State.lock())
        state->Release(m_Id);
    m_Id = 0;
}

void InputLockHolder::Register(std::shared_ptr<InputLock> lock)
{
    std::lock_guard guard(g_HolderMutex);
    // The first lock registered stays until Clear; later ones are ignored.
    if (!g_Holder)
        g_Holder = std::move(lock);
}

std::shared_ptr<InputLock> InputLockHolder::Get()
{
    std::lock_guard guard(g_HolderMutex);
    return g_Holder;
}

void InputLockHolder::Clear()
{
    std::lock_guard guard(g_HolderMutex);
    g_Holder.reset();
}

InputLockState::InputLockState(Platform::Gui::RuntimeWindowAbs& window) : m_Window(window) {}

uint64_t InputLockState::Block(bool exempt)
{
    const uint32_t now = Platform::Clock().TickMs();
    if (m_Blocks.empty()) {
        m_BlockTick = now;
        m_HaveBlockTick = true;
    }
    const uint64_t id = m_NextId++;
    m_Blocks.push_back({id, now, exempt});
    m_Window.EnableWindow(false);
    return id;
}

bool InputLockState::Release(uint64_t id)
{
    const auto it = std::find_if(m_Blocks.begin(), m_Blocks.end(),
                                 [id](const Entry& entry) { return entry.id == id; });
    // An id may already be gone, for instance when ReleaseStale ended the block before its token
    // did. The window is then left alone.
    if (it == m_Blocks.end())
        return false;
    m_Window.EnableWindow(true);
    m_Window.SetFocus();
    // The entry is still in the list here, so a size of 1 means that this is the last block.
    if (m_Blocks.size() == 1 && m_HaveBlockTick) {
        DropQueuedMouseInput();
        m_HaveBlockTick = false;
    }
    m_Blocks.erase(it);
    return true;
}

// Input that arrived while a screen change ran belongs to the old screen.
void InputLockState::DropQueuedMouseInput()
{
    Platform::MessageQueue& queue = m_Window.Queue();
    const uint32_t now = Platform::Clock().TickMs();
    Platform::Message msg;
    // The message is looked at before it is removed, because its time decides. With now at 1000,
    // one from 990 gives -10 and is dropped, while one from 1000 stays and ends the loop. The
    // signed difference also holds when the tick counter wraps.
    while (queue.Peek(msg, m_Window.Handle(), Platform::Msg::MouseFirst, Platform::Msg::MouseLast,
                      Platform::PeekMode::NoRemove) &&
           static_cast<int32_t>(msg.time - now) < 0)
        queue.Peek(msg, m_Window.Handle(), Platform::Msg::MouseFirst, Platform::Msg::MouseLast,
                   Platform::PeekMode::Remove);
}

int InputLockState::ReleaseStale()
{
    const uint32_t now = Platform::Clock().TickMs();
    // Ids are collected first because Release erases from m_Blocks, which would invalidate the
    // loop over it.
    std::vector<uint64_t> stale;
    for (const Entry& entry : m_Blocks)
        if (!entry.exempt && now - entry.since >= SafetyReleaseMs)
            stale.push_back(entry.id);
    for (uint64_t id : stale) {
        HALYARD_LOG(kc::Logger::Log::Warning, "RunnerGUIImpl")
            << "input lock held for more than " << SafetyReleaseMs / 1000 << " s, released"
            << std::endl;
        Release(id);
    }
    return static_cast<int>(stale.size());
}
