#include <kit/GUICommand.h>

#include <kit/GUI.h>
#include <kit/GUITrace.h>

#include <exception>

CGUICommandHandler& CGUICommandHandler::Instance()
{
    // Never destroyed: threads may still try to post while the process ends.
    static CGUICommandHandler* handler = new CGUICommandHandler();
    return *handler;
}

bool CGUICommandHandler::AddCommand(CGUICommandPtr command)
{
    if (!command)
        return false;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Closed)
            return false;
        m_Queue.push_back(std::move(command));
    }
    // Under its own lock, so that SetWakeUp(nullptr) waits until no thread is inside the old
    // function: whatever it refers to may go right after.
    std::lock_guard wakeLock(m_WakeMutex);
    if (m_WakeUp)
        m_WakeUp();
    return true;
}

size_t CGUICommandHandler::Execute()
{
    size_t pending = 0;
    {
        std::lock_guard lock(m_Mutex);
        pending = m_Queue.size();
    }
    size_t ran = 0;
    for (; ran < pending; ++ran) {
        CGUICommandPtr command;
        {
            std::lock_guard lock(m_Mutex);
            if (m_Closed || m_Queue.empty())
                break;
            command = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        try {
            command->Do();
        } catch (const std::exception& e) {
            CGUITrace::Error("CGUICommandHandler", std::string("command failed: ") + e.what());
        }
    }
    return ran;
}

bool CGUICommandHandler::HasCommands() const
{
    std::lock_guard lock(m_Mutex);
    return !m_Queue.empty();
}

size_t CGUICommandHandler::GetNumberOfCommands() const
{
    std::lock_guard lock(m_Mutex);
    return m_Queue.size();
}

void CGUICommandHandler::Close()
{
    std::deque<CGUICommandPtr> dropped;
    {
        std::lock_guard lock(m_Mutex);
        m_Closed = true;
        dropped.swap(m_Queue);
    }
    // Released outside the lock: a command's destructor may post again (and be refused).
}

void CGUICommandHandler::Open()
{
    std::lock_guard lock(m_Mutex);
    m_Closed = false;
}

bool CGUICommandHandler::IsClosed() const
{
    std::lock_guard lock(m_Mutex);
    return m_Closed;
}

void CGUICommandHandler::SetWakeUp(std::function<void()> wakeUp)
{
    std::lock_guard wakeLock(m_WakeMutex);
    m_WakeUp = std::move(wakeUp);
}

void CGUIQuitCmd::Do()
{
    if (CGUI* root = CGUI::Instance())
        root->Quit();
}
