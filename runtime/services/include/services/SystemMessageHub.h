// The process-wide system-message hub: observer lists, the text table and the action of a post.
#pragma once

#include <services/SystemMessageObserver.h>
#include <util/Mutex.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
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

    Tiller::Utility::Mutex& Lock() { return m_Lock; }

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

// One message collected while a special function runs for a web-server process.
struct Record
{
    int number = 0;
    std::string text;
    bool informational = false;
    Action action = Action::Continue;
};

// Sends a message to the other runtime process; installed by the link where the mode has one.
using Forwarder =
    std::function<void(int number, const std::string& text, bool informational, Action action)>;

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
    // The list that posts broadcast to: another list when one was set; else, on the thread that
    // is collecting, the collector list; else the hub's own list.
    ObserverList& BroadcastTarget();
    void SetBroadcastTarget(ObserverList* target);

    // The collecting observer's list, and what it collected (guarded by that list's lock).
    ObserverList& Collectors() { return m_Collectors; }
    void Collect(int number, const std::string& text, bool informational, Action action);
    std::vector<Record> Collected();
    void ClearCollected();
    // Only the posts of the calling thread are collected until EndCollecting: the link's own
    // reports and the posts of driver threads still reach the daemon's observers.
    void BeginCollecting();
    void EndCollecting();

    void SetForwarder(Forwarder forwarder);
    Forwarder GetForwarder();

    TextTable& Texts() { return m_Texts; }

    // Continue: nothing. Abort: AbortProgram. Any other value: throws ShutDownError without text.
    void ApplyAction(Action action);

private:
    ObserverList m_Observers;
    Tiller::Utility::Mutex m_TargetLock;
    ObserverList* m_BroadcastTarget = nullptr;
    bool m_Collecting = false;
    std::thread::id m_CollectingThread;
    ObserverList m_Collectors;
    std::vector<Record> m_Collected;
    Forwarder m_Forwarder;
    TextTable m_Texts;
};

void AddObserver(std::shared_ptr<Observer> observer);

// Collecting for the daemon's special-function service: CreateCollector once (run modes 1 and
// 2), then per request BeginCollecting, the function, EndCollecting, GetCollected into the reply,
// ClearCollected.
void CreateCollector();
void BeginCollecting();
void EndCollecting();
std::vector<Record> GetCollected();
void ClearCollected();

// Hands the message to the hub's forwarder, when one is installed (a daemon's link); nothing
// otherwise. Failures of the link are not reported.
void ForwardOverRpc(int number, const std::string& text, bool informational, Action action);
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
