// Records every system message posted while it lives, on a fresh hub.
#pragma once

#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Halyard::Test {

// Hooks an observer into the system message hub and turns each message it is shown into an entry
// of a list. The list and its mutex live in the observer, which the recorder and the hub share, so
// messages may be posted from other threads while a test reads.
struct RaisedMessage
{
    int number = -1;
    std::string text; // the final text
    SystemMessage::Action action = SystemMessage::Action::Continue;
};

class SystemMessageRecorder
{
public:
    SystemMessageRecorder() : m_Observer(std::make_shared<Observer>())
    {
        // The old hub has to go first; destroying it after AddObserver would take the new
        // registration with it.
        SystemMessage::DestroyHub();
        SystemMessage::AddObserver(m_Observer);
    }
    ~SystemMessageRecorder() { SystemMessage::DestroyHub(); }
    SystemMessageRecorder(const SystemMessageRecorder&) = delete;
    SystemMessageRecorder& operator=(const SystemMessageRecorder&) = delete;

    // Returns a copy, so the caller can walk it without the lock while further messages arrive.
    std::vector<RaisedMessage> All() const
    {
        std::lock_guard<std::mutex> lock(m_Observer->mutex);
        return m_Observer->messages;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Observer->mutex);
        m_Observer->messages.clear();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const RaisedMessage& message : All()) {
            texts.push_back(message.text);
        }
        return texts;
    }

private:
    struct Observer : SystemMessage::Observer
    {
        void Show(int number, const std::string& text, bool, SystemMessage::Action action) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back({number, text, action});
        }

        std::mutex mutex;
        std::vector<RaisedMessage> messages;
    };

    std::shared_ptr<Observer> m_Observer;
};

} // namespace Halyard::Test
