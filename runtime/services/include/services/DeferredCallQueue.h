// Calls that controls, screens, scripts and special functions want run later on the GUI thread,
// as numbers into a fixed table of handlers.
#pragma once

#include <util/Mutex.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Tiller::Utility {

class DeferredCallQueue
{
public:
    static constexpr int HandlerCount = 10;
    static constexpr int Cancelled = -1;
    // Numbers of the handler table; 4 has no handler.
    enum Handler
    {
        UpdateCurrentScreen = 0,
        RefreshList = 1,
        RemoveScrollItem = 2,
        RunnerCommand = 3,
        UpdateSubScreen = 5,
        UpdateVideo = 6,
        UpdateHtmlViewer = 7,
        RefreshDateTime = 8,
        SwitchScrolling = 9,
    };

    using HandlerFunction = void (*)(void* object, int argument);
    using HandlerTable = std::array<HandlerFunction, HandlerCount>;
    using ReadyCheck = std::function<bool()>;

    struct Entry
    {
        int32_t handler;
        void* object;
        int32_t argument;
    };

    // The table with only the handler that needs nothing outside this layer: 8, which refreshes
    // the DateTime given as object. The components put theirs in before the queue is made.
    static HandlerTable DefaultHandlers();

    // Dispatch runs only while ready says so (the root visualization's ready flag).
    explicit DeferredCallQueue(ReadyCheck ready, HandlerTable handlers = DefaultHandlers());
    DeferredCallQueue(const DeferredCallQueue&) = delete;
    DeferredCallQueue& operator=(const DeferredCallQueue&) = delete;

    // Queues the call once: a pending call with the same three values keeps its place, whose
    // position is returned. -1, and nothing queued, for a number outside the table or without a
    // handler.
    int Post(int handler, void* object, int argument);
    // Puts in (or, with null, takes out) the handler of a number, for the components that are made
    // after the queue; false for a number outside the table.
    bool SetHandler(int handler, HandlerFunction function);
    // Every pending call with the three values is cancelled, in the batch being dispatched too,
    // so a call on an object that an earlier handler freed does not run.
    void Cancel(int handler, void* object, int argument);
    // Main thread only: cancels the call at a position Post returned, until the next dispatch.
    void CancelAt(int position);
    // Main thread: runs the pending calls in order. Calls posted by a handler wait for the next
    // dispatch; other threads wait until the dispatch ends.
    void Dispatch();

private:
    static void CancelMatching(std::vector<Entry>& entries, int handler, void* object,
                               int argument);

    Mutex m_Lock;
    std::vector<Entry> m_Entries;
    std::vector<Entry> m_Dispatching;
    HandlerTable m_Handlers;
    ReadyCheck m_Ready;
};

} // namespace Tiller::Utility
