/*
 * Runs the handshakes between PLC requests and panel acknowledgements, and the periodic writing of
 * the date and time. A poll of OperationWithHandshake sees a request rise, sets the acknowledge
 * bit, writes the status words and starts the action. The bit is cleared once the action has
 * completed and the PLC has withdrawn the request, in whichever order that happens. DateTimeWriter
 * runs on its own thread until its request falls, a stop arrives or an exception ends it.
 * StatusSync and DateTimeAccess guard their proxies with locks, as these can be replaced while in
 * use.
 */
#include <plc/ControlHandshakes.h>
#include <plc/PlcDateTime.h>

#include <services/LogSetup.h>
#include <util/ThreadBase.h>

#include <chrono>
#include <exception>

namespace Tag::CS::detail {

namespace {

// The immediate status write leaves the PLC this long before the next request.
constexpr std::uint32_t StatusWritePauseMs = 2;

std::atomic<bool> g_FailNextWriterStart{false};
std::atomic<std::uint32_t> g_SecondMs{1000};

} // namespace

StatusSync::StatusSync(const Status& status, const kc::CommunicationProxy& proxy)
    : m_Status(status), m_Proxy(proxy)
{
    for (unsigned i = 0; i < m_Status.GetWordCount(); ++i) {
        // The data pointers are collected once, so the status words must outlive this object.
        m_List.push_back(m_Status.GetWord(i).GetData());
    }
}

void StatusSync::Write() const
{
    // GetProxy hands out a copy, so the lock is free during the transfer and SetProxy need not
    // wait for the PLC.
    GetProxy().PriorityWriteSync(m_List);
    Tiller::Utility::SleepMs(StatusWritePauseMs);
}

kc::CommunicationProxy StatusSync::GetProxy() const
{
    std::lock_guard lock(m_Lock);
    return m_Proxy;
}

void StatusSync::SetProxy(const kc::CommunicationProxy& proxy)
{
    std::lock_guard lock(m_Lock);
    m_Proxy = proxy;
}

// done, withdrawn and the run number change only together, under the lock; the acknowledge bit
// is assigned under it as well, so the last write always carries the latest bit. The writes
// themselves run outside it.
struct OperationWithHandshake::State
{
    std::string name;
    Request request;
    Acknowledge acknowledge;
    Action action;
    std::shared_ptr<const StatusSync> sync;
    std::function<void()> reset;

    std::mutex lock;
    bool last = false;
    bool done = false;
    bool withdrawn = false;
    std::uint32_t run = 0;
};

OperationWithHandshake::OperationWithHandshake(std::string name, Request request,
                                               Acknowledge acknowledge, Action action,
                                               std::shared_ptr<const StatusSync> sync,
                                               std::function<void()> reset)
    : m_State(std::make_shared<State>())
{
    m_State->name = std::move(name);
    m_State->request = std::move(request);
    m_State->acknowledge = std::move(acknowledge);
    m_State->action = std::move(action);
    m_State->sync = std::move(sync);
    m_State->reset = std::move(reset);
    // A request already present at construction counts as seen: it must fall and rise again before
    // it is served. This first read also throws for a word the areas lack, which
    // ControlModifierHalyard::Build relies on.
    m_State->last = m_State->request();
}

void OperationWithHandshake::operator()() const
{
    State& state = *m_State;
    std::unique_lock lock(state.lock);
    if (state.request() && !state.last) {
        state.last = true;
        state.done = false;
        state.withdrawn = false;
        // The number ties the completion to this request. If the PLC withdraws and repeats a
        // request while run 1 is still working, run 2 begins and the late completion of run 1 is
        // dropped.
        const std::uint32_t run = ++state.run;
        state.acknowledge(true);
        // Must be released before the action, because an action may complete within the call, and
        // Complete takes this same non-recursive mutex.
        lock.unlock();
        state.sync->Write();
        // The completion holds no ownership, so one that is still queued does not keep the state
        // alive and does nothing once the state is gone.
        std::weak_ptr<State> weak = m_State;
        state.action([weak, run] { Complete(weak, run); });
        return;
    }
    const bool request = state.request();
    // Past this test the request has fallen since the last poll. It is read afresh, so a rise
    // between the two reads is left for the next poll.
    if (request || request == state.last) {
        return;
    }
    state.last = false;
    state.withdrawn = true;
    // An unfinished action keeps its acknowledge bit for now; Complete finds withdrawn set and
    // does the reset.
    if (state.done) {
        Reset(state, lock);
    }
}

void OperationWithHandshake::Complete(const std::weak_ptr<State>& weak, std::uint32_t run)
{
    const std::shared_ptr<State> state = weak.lock();
    if (!state) {
        return;
    }
    std::unique_lock lock(state->lock);
    if (run != state->run) {
        HALYARD_LOG(kc::Logger::Log::Info, "CS")
            << "control/status operation " << state->name << ": completion of run " << run
            << " dropped, run " << state->run << " is current" << std::endl;
        return;
    }
    // A repeated completion of the same run has no further effect.
    if (state->done) {
        return;
    }
    state->done = true;
    if (state->withdrawn) {
        Reset(*state, lock);
    }
}

void OperationWithHandshake::Reset(State& state, std::unique_lock<std::mutex>& lock)
{
    try {
        if (state.reset) {
            state.reset();
        }
        // The reset hook runs first, so its cleared words and the cleared bit leave in the same
        // write. If a word turns out not to exist, no write follows.
        state.acknowledge(false);
    } catch (const InvalidWordIndex&) {
        return;
    }
    // The caller's lock is released here and stays released, so callers must not touch the state
    // after Reset.
    lock.unlock();
    state.sync->Write();
}

const char* OperationWithHandshake::GetStateName() const
{
    std::lock_guard lock(m_State->lock);
    if (!m_State->last) {
        // "Withdrawn" means the request has gone while its action has not reported completion.
        return m_State->withdrawn && !m_State->done ? "Withdrawn" : "Idle";
    }
    return m_State->done ? "Done" : "Running";
}

std::uint32_t OperationWithHandshake::GetRun() const
{
    std::lock_guard lock(m_State->lock);
    return m_State->run;
}

bool DateTimeAccess::Read() const
{
    // Held through the whole transfer, since the writer thread and the request handler share the
    // one date/time buffer.
    std::lock_guard lock(m_Lock);
    if (!m_DateTime || !m_Proxy.PriorityReadSync(m_DateTime->GetDataList())) {
        return false;
    }
    return m_DateTime->SetClock();
}

bool DateTimeAccess::Write() const
{
    std::lock_guard lock(m_Lock);
    if (!m_DateTime || !m_DateTime->GetClock()) {
        return false;
    }
    return m_Proxy.PriorityWriteSync(m_DateTime->GetDataList());
}

void DateTimeAccess::SetProxy(const kc::CommunicationProxy& proxy)
{
    std::lock_guard lock(m_Lock);
    m_Proxy = proxy;
}

class DateTimeWriterThread final : public Tiller::Utility::ThreadBase
{
public:
    explicit DateTimeWriterThread(DateTimeWriter& writer) : m_Writer(writer) {}
    // Joins before the base class is destroyed, as the thread may still be running the overridden
    // Run.
    ~DateTimeWriterThread() override { Join(); }

protected:
    void Run() override { m_Writer.Body(); }
    // Nothing to do here: the writer is told to stop through m_StopRequested and m_Wake.
    void RequestStop() override {}

private:
    DateTimeWriter& m_Writer;
};

DateTimeWriter& DateTimeWriter::Instance()
{
    static DateTimeWriter writer;
    return writer;
}

DateTimeWriter::~DateTimeWriter()
{
    Stop();
}

void DateTimeWriter::FailNextStartForTest()
{
    g_FailNextWriterStart = true;
}

void DateTimeWriter::SetSecondForTest(std::uint32_t ms)
{
    g_SecondMs = ms;
}

DateTimeWriter::StartResult DateTimeWriter::Start(std::uint16_t lifeTimeCycle,
                                                  const DateTimeAccess& access,
                                                  const Control& control)
{
    std::unique_lock start(m_StartLock);
    // A running writer keeps its first access and control; those passed in now are ignored.
    if (m_Running.exchange(true)) {
        return StartResult::AlreadyRunning;
    }
    // A writer that ended by itself is still to be joined.
    JoinLocked(start);
    m_Access = &access;
    m_Control = std::make_unique<Control>(control);
    // A cycle of 0 would spin: the setting's smallest unit instead.
    m_PeriodMs = std::uint32_t{lifeTimeCycle == 0 ? std::uint16_t{1} : lifeTimeCycle} * g_SecondMs;
    {
        std::lock_guard lock(m_Lock);
        m_StopRequested = false;
    }
    m_Thread = std::make_unique<DateTimeWriterThread>(*this);
    // The test flag is consumed first and short-circuits the real start. Either failure undoes the
    // set-up, including m_Running, so that a later request can try again.
    if (g_FailNextWriterStart.exchange(false) || !m_Thread->Start()) {
        m_Thread.reset();
        m_Access = nullptr;
        m_Control.reset();
        m_Running = false;
        return StartResult::Failed;
    }
    return StartResult::Started;
}

void DateTimeWriter::JoinLocked(std::unique_lock<std::mutex>&)
{
    if (m_Thread) {
        m_Thread->Join();
        m_Thread.reset();
    }
}

void DateTimeWriter::StopFor(const DateTimeAccess& access)
{
    std::unique_lock start(m_StartLock);
    // The address identifies the owner, so a modifier being destroyed leaves a writer started by
    // another one alone.
    if (m_Access == &access) {
        StopLocked(start);
    }
}

void DateTimeWriter::Stop()
{
    std::unique_lock start(m_StartLock);
    StopLocked(start);
}

void DateTimeWriter::StopLocked(std::unique_lock<std::mutex>& start)
{
    {
        std::lock_guard lock(m_Lock);
        m_StopRequested = true;
    }
    m_Wake.notify_all();
    // Joining with m_StartLock held works because Body does not take that lock. The access and
    // control may be cleared only after the join, since the thread uses them without a lock.
    JoinLocked(start);
    m_Access = nullptr;
    m_Control.reset();
}

void DateTimeWriter::Body()
{
    try {
        // The request is looked at once per period, so after it falls the thread can linger for up
        // to one period.
        while (m_Control->DateTimeSyncWriteRequest()) {
            m_Access->Write();
            std::unique_lock lock(m_Lock);
            // The predicate catches a stop that was requested during the write, before the wait
            // began.
            if (m_Wake.wait_for(lock, std::chrono::milliseconds(m_PeriodMs),
                                [this] { return m_StopRequested; })) {
                break;
            }
        }
    } catch (const std::exception& error) {
        HALYARD_LOG(kc::Logger::Log::Error, "CS")
            << "PLC date/time writer ended: " << error.what() << std::endl;
    }
    // Reached on every way out of the loop handled above, so Start can accept a new request; the
    // finished thread object stays until it is joined.
    m_Running = false;
}

} // namespace Tag::CS::detail
