// The request/acknowledge handshakes through which the PLC asks the panel for work (screen
// change, error refresh, clock read and write, data and string synchronisation, recipe load,
// function execution), and the process's one PLC date/time writer thread.
#pragma once

#include <plc/ControlStatusAreas.h>

#include <manager/CommunicationProxy.h>

#include <sf/Param.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace PlcDateTime {
class Value;
}

namespace Tag::CS::detail {

// The communication proxy and the list of status words of one communication, shared by its
// modifier and the completions in flight, so a late completion never reaches freed words.
class StatusSync
{
public:
    StatusSync(const Status& status, const kc::CommunicationProxy& proxy);

    // Writes every status word at once, then pauses 2 ms; the result is not looked at.
    void Write() const;
    kc::CommunicationProxy GetProxy() const;
    void SetProxy(const kc::CommunicationProxy& proxy);
    const Status& GetStatus() const { return m_Status; }
    const kc::Core::DataList& GetList() const { return m_List; }

private:
    mutable std::mutex m_Lock;
    Status m_Status;
    kc::Core::DataList m_List;
    kc::CommunicationProxy m_Proxy;
};

// What the actions reach beyond the words and the communication.
class HandshakeServicesAbs
{
public:
    using Completion = std::function<void()>;
    using Finished = std::function<void(bool)>;

    virtual ~HandshakeServicesAbs() = default;

    // Runs the job on the GUI thread later.
    virtual void Post(std::function<void()> job) = 0;
    // Queues the change; the completion runs on the GUI thread after the attempt.
    virtual void ChangeScreen(std::uint16_t screen, Completion completion) = 0;
    // The alarm service rewrites its status values.
    virtual void RefreshAlarmStatus() = 0;
    // Each calls finished once the communication is done (may be on its thread); may throw.
    virtual void StartErrorRefresh(const kc::CommunicationProxy& proxy, Finished finished) = 0;
    virtual void StartDataSync(Finished finished) = 0;
    virtual void StartReadAllStrings(const kc::CommunicationProxy& proxy, Finished finished) = 0;
    // Whether the recipe number has a definition.
    virtual bool HasRecipe(std::uint16_t recipe) = 0;
    // Loads the entry; the completion runs once at the end of a successful load. False when the
    // load failed.
    virtual bool LoadRecipeEntry(std::uint16_t recipe, std::uint16_t entry,
                                 Completion completion) = 0;
    // False when no executor is there.
    virtual bool ExecuteFunction(std::uint16_t number, const SF::Param& first,
                                 const SF::Param& second, std::uint16_t value,
                                 Completion completion) = 0;
    // A failure that the PLC sees only as an acknowledge left set: an error system message.
    virtual void ReportFailure(const std::string& text) = 0;
};

// One request bit and its acknowledge. A copy shares the state with the original. Each rising
// edge starts a new run; its completion carries the run's number, so a late completion of an
// earlier run is dropped instead of marking the current one done.
class OperationWithHandshake
{
public:
    using Request = std::function<bool()>;
    using Acknowledge = std::function<void(bool)>;
    using Completion = std::function<void()>;
    using Action = std::function<void(const Completion&)>;

    // Reads the request once: a request already set counts as seen.
    OperationWithHandshake(std::string name, Request request, Acknowledge acknowledge,
                           Action action, std::shared_ptr<const StatusSync> sync,
                           std::function<void()> reset = {});

    // One poll of the request bit.
    void operator()() const;

    // Idle, Running, Done or Withdrawn.
    const char* GetStateName() const;
    std::uint32_t GetRun() const;

private:
    struct State;
    static void Complete(const std::weak_ptr<State>& weak, std::uint32_t run);
    static void Reset(State& state, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<State> m_State;
};

// The PLC clock of one communication: reads and writes the pair's date/time object. Calls from
// the GUI thread, the special functions and the writer thread take turns.
class DateTimeAccess
{
public:
    DateTimeAccess(const kc::CommunicationProxy& proxy,
                   const std::unique_ptr<PlcDateTime::Value>& dateTime)
        : m_Proxy(proxy), m_DateTime(dateTime)
    {}

    // Read from the PLC, then set the panel clock; true only when both succeed.
    bool Read() const;
    // Fill from the panel clock, then write to the PLC; false when either fails.
    bool Write() const;
    void SetProxy(const kc::CommunicationProxy& proxy);

private:
    mutable std::mutex m_Lock;
    kc::CommunicationProxy m_Proxy;
    const std::unique_ptr<PlcDateTime::Value>& m_DateTime;
};

// The one PLC date/time writer of the process: while control word 0 bit 11 is set it writes the
// panel clock to the PLC at once and then every life-time cycle (0 counts as one second).
class DateTimeWriter
{
public:
    enum class StartResult
    {
        Started,
        AlreadyRunning,
        Failed,
    };

    static DateTimeWriter& Instance();

    DateTimeWriter() = default;
    ~DateTimeWriter();
    DateTimeWriter(const DateTimeWriter&) = delete;
    DateTimeWriter& operator=(const DateTimeWriter&) = delete;

    // GUI thread. The access and the area must stay until the writer is stopped (Stop, StopFor)
    // or has ended by itself.
    StartResult Start(std::uint16_t lifeTimeCycle, const DateTimeAccess& access,
                      const Control& control);
    // Stops and joins the writer when it writes through the access.
    void StopFor(const DateTimeAccess& access);
    void Stop();
    bool IsRunning() const { return m_Running.load(); }

    // For tests: a thread that cannot be created; the length of the cycle's second (1000 ms).
    static void FailNextStartForTest();
    static void SetSecondForTest(std::uint32_t ms);

private:
    void Body();
    void JoinLocked(std::unique_lock<std::mutex>& lock);
    void StopLocked(std::unique_lock<std::mutex>& lock);

    std::mutex m_StartLock; // Start and Stop among themselves
    std::mutex m_Lock;      // the wake-up of the sleep
    std::condition_variable m_Wake;
    bool m_StopRequested = false;
    std::atomic<bool> m_Running{false};
    std::unique_ptr<class DateTimeWriterThread> m_Thread;
    const DateTimeAccess* m_Access = nullptr;
    std::unique_ptr<Control> m_Control;
    std::uint32_t m_PeriodMs = 1000;

    friend class DateTimeWriterThread;
};

} // namespace Tag::CS::detail
