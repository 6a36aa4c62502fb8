// The process-wide system-message hub: observer lists, the text table and the action of a post.
#pragma once

#include <services/SystemMessageObserver.h>
#include <util/Mutex.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SystemMessage {

// Observers in registration order behind a recursive lock, so that an observer may post again on
// the same thread.
class ObserverList
{
public:
    void Add(std::shared_ptr<Observer> observer);
    void Clear();
    std::size_t Count();

    // Calls the operation on every observer in order, holding the list's lock for the whole loop.
    // The loop runs over a copy, so an observer that adds or removes observers does not disturb it.
    void Broadcast(const std::function<void(Observer&)>& operation);

private:
    Tiller::Utility::Mutex m_Lock;
    std::vector<std::shared_ptr<Observer>> m_Observers;
};

// The texts indexed by message number. Never fewer than the built-in catalogue's entries.
class TextTable
{
public:
    TextTable();

    // Throws std::out_of_range for a number outside the table.
    std::string Get(int number);
    std::size_t Count();
    // Replaces the whole table; a table shorter than the catalogue is refused.
    bool Replace(std::vector<std::string> texts);

    Tiller::Utility::Mutex& Lock() { return m_Lock; }

private:
    Tiller::Utility::Mutex m_Lock;
    std::vector<std::string> m_Texts;
};

class Hub
{
public:
    // The hub, created on first use with no observers and the built-in texts.
    static Hub& Instance();
    // The hub for the length of a post; it stays alive even when DestroyHub runs meanwhile.
    static std::shared_ptr<Hub> Acquire();

    Hub() = default;
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    ObserverList& Observers() { return m_Observers; }
    // The list that posts broadcast to: the hub's own list unless another was set (nullptr
    // returns to the own list).
    ObserverList& BroadcastTarget();
    void SetBroadcastTarget(ObserverList* target);

    TextTable& Texts() { return m_Texts; }

    // Continue: nothing. Abort: AbortProgram. Any other value: throws ShutDownError without text.
    void ApplyAction(Action action);

private:
    ObserverList m_Observers;
    Tiller::Utility::Mutex m_TargetLock;
    ObserverList* m_BroadcastTarget = nullptr;
    TextTable m_Texts;
};

void AddObserver(std::shared_ptr<Observer> observer);
// Empties the hub's own observer list; another broadcast target is not touched.
void RemoveObservers();
// The next Instance() creates a fresh hub with no observers and the built-in texts.
void DestroyHub();

// Ends the process at once through the installed abort handler. The default handler is
// std::abort: no unwinding, no shutdown steps. A handler that returns makes the post return.
void AbortProgram();
using AbortHandler = std::function<void()>;
// Installs a handler (an empty one restores the default) and returns the previous one.
AbortHandler SetAbortHandler(AbortHandler handler);

} // namespace SystemMessage
