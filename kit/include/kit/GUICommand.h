// Commands run on the GUI thread: any thread queues them, the main loop runs them in FIFO order.
#pragma once

#include <kitcore/export.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Shared by reference count: whoever queues it keeps a reference as long as it likes; the handler
// holds one until the command has run.
class HALYARD_KIT_EXPORT CGUICommand
{
public:
    CGUICommand() = default;
    virtual ~CGUICommand() = default;
    CGUICommand(const CGUICommand&) = delete;
    CGUICommand& operator=(const CGUICommand&) = delete;

    // Runs on the GUI thread.
    virtual void Do() = 0;
};

using CGUICommandPtr = std::shared_ptr<CGUICommand>;

class HALYARD_KIT_EXPORT CGUICommandHandler
{
public:
    static CGUICommandHandler& Instance();

    // Thread-safe. False (and the command is not kept) for null, or once the handler is closed
    // after a quit. Wakes the main loop through the wake-up function.
    bool AddCommand(CGUICommandPtr command);
    // GUI thread: runs the commands queued before the call, oldest first. Commands added while
    // they run wait for the next pass. Returns how many ran.
    size_t Execute();
    bool HasCommands() const;
    size_t GetNumberOfCommands() const;

    // After Close every AddCommand fails and the queued commands are dropped unrun; Open accepts
    // commands again (a new root does so).
    void Close();
    void Open();
    bool IsClosed() const;

    // Called after each successful AddCommand, on the adding thread (outside the queue's lock).
    // Replacing it waits for calls of the old function that are under way.
    void SetWakeUp(std::function<void()> wakeUp);

private:
    CGUICommandHandler() = default;

    mutable std::mutex m_Mutex;
    std::deque<CGUICommandPtr> m_Queue;
    bool m_Closed = false;
    std::mutex m_WakeMutex;
    std::function<void()> m_WakeUp;
};

// Tells the kit root to quit: the current turn is the last.
class HALYARD_KIT_EXPORT CGUIQuitCmd final : public CGUICommand
{
public:
    void Do() override;
};
