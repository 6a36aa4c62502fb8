/*
 * Routes reads, writes and commands for tag values to the PLC communications named by the bits of
 * each value's mask, and keeps lists per communication for error refresh and string reads.
 * SetNumberOfCommunications has to come before values are added, because bits at or above the
 * count are skipped. Synchronous transfers combine the results of their communications and go on
 * after a failure; WriteValueAsync and StartDataSync combine them in a CallbackCollector. Reads of
 * the bound thread or inside a BoundedReads scope take a timed path, limited by thread-local
 * scopes and by settings under m_BoundLock.
 */
#include <tags/AssignAndSyncWrite.h>
#include <tags/CommunicationRecord.h>
#include <tags/PlcAccess.h>
#include <tags/SlaveSyncer.h>
#include <tags/Value.h>

#include <core/command/Commands.h>
#include <error/MessageAbs.h>
#include <manager/Manager.h>
#include <services/LogSetup.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>

#include <datamodel/Data.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <stdexcept>

namespace Tag {
namespace {

// One for each bit of the 8-bit mask.
constexpr std::uint8_t MaxCommunications = 8;

// Calls f(i) for every communication i below count whose bit is set in mask.
template <typename F> void ForEachOfMask(std::uint8_t mask, std::size_t count, F&& f)
{
    // Both limits count: mask 0b101 with count 2 calls only f(0), since bit 2 lies beyond the
    // count.
    for (std::uint8_t i = 0; i < count && i < MaxCommunications; ++i) {
        if ((mask >> i) & 1u) {
            f(i);
        }
    }
}

void InsertByMask(std::vector<kc::Core::DataList>& lists, Value& value, bool front)
{
    ForEachOfMask(value.GetCommunicationMask(), lists.size(), [&](std::uint8_t i) {
        kc::Core::DataList& list = lists[i];
        // Inserting at the front reverses the order of the calls: adding A and then B gives B, A.
        list.insert(front ? list.begin() : list.end(), value.GetData());
    });
}

// A completion that runs its target at most once, whoever calls it first.
class OnceCompletion
{
public:
    explicit OnceCompletion(std::function<void(bool)> target)
        : m_State(std::make_shared<State>(std::move(target)))
    {}
    void operator()(bool success) const
    {
        // The exchange sets the flag and returns its old value in one step, so of two threads
        // calling together only one sees false. Copies share the State and therefore count as one
        // completion.
        if (!m_State->called.exchange(true)) {
            m_State->target(success);
        }
    }

private:
    struct State
    {
        explicit State(std::function<void(bool)> t) : target(std::move(t)) {}
        std::function<void(bool)> target;
        std::atomic<bool> called{false};
    };
    std::shared_ptr<State> m_State;
};

const kc::Core::DataList& EmptyList()
{
    // Static, because the getters return a reference that has to stay valid after the call for an
    // index without a list.
    static const kc::Core::DataList empty;
    return empty;
}

} // namespace

kc::CommunicationProxy CommunicationRecordAbs::GetCommunication(std::uint8_t index) const
{
    const int number = GetManagerNumber(index);
    if (number < 0 || number == kc::detail::Manager::NoCommunication) {
        return {};
    }
    return kc::Manager::Instance().GetCommunication(number);
}

std::uint8_t CommunicationIndexFinder(const kc::CommunicationProxy& proxy)
{
    // An empty proxy is turned away before the search, so it cannot be matched with an index that
    // has no communication.
    if (proxy) {
        for (std::uint8_t i = 0; i < MaxCommunications; ++i) {
            if (PlcAccess::Instance().GetCommunication(i).Get() == proxy.Get()) {
                return i;
            }
        }
    }
    throw std::logic_error("CommunicationIndexFinder: Cannot find communication");
}

CallbackCollector::CallbackCollector(Completion completion, std::uint32_t expected)
    : m_Completion(std::move(completion)), m_Expected(expected)
{}

// Counts one answer and runs the completion with the last expected one, true only if all were
// successes. Surplus answers are dropped. With m_Expected 0 the first test returns at once and the
// completion never runs, so callers have to handle a count of zero themselves.
void CallbackCollector::Add(bool success)
{
    Completion done;
    bool result = false;
    {
        std::lock_guard guard(m_Lock);
        if (m_Received >= m_Expected) {
            return;
        }
        ++m_Received;
        if (success) {
            ++m_Successes;
        }
        if (m_Received != m_Expected) {
            return;
        }
        result = m_Successes == m_Expected;
        // Moved out so that it is called without m_Lock held; the completion may then take its
        // time or call Add again.
        done = std::move(m_Completion);
    }
    if (done) {
        done(result);
    }
}

PlcAccess::PlcAccess()
    : m_SlaveSyncer(std::make_unique<kc::Feature::detail::SlaveSyncer>(
          [this](std::uint8_t index) { return GetCommunication(index); }))
{}

PlcAccess::~PlcAccess() = default;

PlcAccess& PlcAccess::Instance()
{
    static PlcAccess access;
    return access;
}

void PlcAccess::SetCommunicationRecord(std::shared_ptr<const CommunicationRecordAbs> record)
{
    m_Record = std::move(record);
}

kc::CommunicationProxy PlcAccess::GetCommunication(std::uint8_t index) const
{
    return m_Record ? m_Record->GetCommunication(index) : kc::CommunicationProxy();
}

void PlcAccess::SetNumberOfCommunications(std::uint8_t count)
{
    m_Count = count;
    // Lists below the new count keep their entries and those above it are dropped. A value added
    // earlier is not entered into lists that a larger count creates.
    m_ErrorRefreshLists.resize(count);
    m_StringLists.resize(count);
}

void PlcAccess::AddErrorRefreshValue(Value* value, bool front)
{
    if (value != nullptr) {
        InsertByMask(m_ErrorRefreshLists, *value, front);
    }
}

void PlcAccess::AddValueToReadLists(std::uint8_t kind, Value* value)
{
    if (value == nullptr) {
        return;
    }
    // Just these two kinds have a list; a value of another kind is ignored without notice.
    if (kind == 1) {
        InsertByMask(m_ErrorRefreshLists, *value, false);
    } else if (kind == 12) {
        InsertByMask(m_StringLists, *value, false);
    }
}

const kc::Core::DataList& PlcAccess::GetErrorRefreshList(std::uint8_t index) const
{
    return index < m_ErrorRefreshLists.size() ? m_ErrorRefreshLists[index] : EmptyList();
}

const kc::Core::DataList& PlcAccess::GetStringList(std::uint8_t index) const
{
    return index < m_StringLists.size() ? m_StringLists[index] : EmptyList();
}

namespace {

// The end of the innermost ReadBudget of this thread, when one is open.
thread_local bool t_HasBudget = false;
// Means something only while t_HasBudget is true.
thread_local std::chrono::steady_clock::time_point t_BudgetEnd;
// Whether a BoundedReads scope is open on this thread, and the stop its reads look at.
thread_local bool t_Bounded = false;
thread_local const std::function<bool()>* t_Stopped = nullptr;
// How often a read that may be stopped looks at its stop.
constexpr std::chrono::milliseconds StopSlice{20};

// The answer of a read that its caller may stop waiting for: the completion outlives the wait.
struct PendingRead
{
    // Guards both flags below, which the completion may set on another thread.
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    bool result = false;
};

} // namespace

PlcAccess::ReadBudget::ReadBudget(std::chrono::milliseconds bound)
    : m_Previous(t_BudgetEnd), m_HadPrevious(t_HasBudget)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    // A nested budget can shorten the outer one but not extend it: with 200 ms left outside, an
    // inner bound of 500 ms still ends after 200 ms.
    t_BudgetEnd = t_HasBudget ? std::min(t_BudgetEnd, end) : end;
    t_HasBudget = true;
}

PlcAccess::ReadBudget::ReadBudget()
    : ReadBudget(std::chrono::milliseconds([] {
          const PlcAccess& access = PlcAccess::Instance();
          std::lock_guard lock(access.m_BoundLock);
          return access.m_BoundMs;
      }()))
{}

PlcAccess::ReadBudget::~ReadBudget()
{
    // Puts back what the constructor found, so budgets must end on the thread that opened them and
    // in reverse order.
    t_BudgetEnd = m_Previous;
    t_HasBudget = m_HadPrevious;
}

PlcAccess::BoundedReads::BoundedReads(std::function<bool()> stopped)
    : m_Stopped(std::move(stopped)), m_Previous(t_Bounded), m_PreviousStopped(t_Stopped)
{
    t_Bounded = true;
    // Without a stop of its own, a nested scope keeps the stop of the outer one. The thread-local
    // pointer refers to this object's member, so the object has to stay where it is while the
    // scope is open.
    if (m_Stopped) {
        t_Stopped = &m_Stopped;
    }
}

PlcAccess::BoundedReads::~BoundedReads()
{
    t_Bounded = m_Previous;
    t_Stopped = m_PreviousStopped;
}

void PlcAccess::BoundReadsOf(std::thread::id thread, std::uint32_t boundMs)
{
    std::lock_guard lock(m_BoundLock);
    // Holds one thread at a time: a later call replaces the earlier thread and its bound.
    m_BoundThread = thread;
    m_BoundMs = boundMs;
}

void PlcAccess::SetConnectionState(std::uint8_t index, const DataModel::Data<bool>* state)
{
    std::lock_guard lock(m_BoundLock);
    if (m_States.size() <= index) {
        // Indexes skipped on the way are filled with null, which BoundedRead takes as an unknown
        // state and does not treat as disconnected. The pointer is kept, so the state has to
        // outlive its use here.
        m_States.resize(index + 1u, nullptr);
    }
    m_States[index] = state;
}

// Nothing to transfer is no failure, also for a communication that is disabled or was never
// created: it must not stop the others.
bool PlcAccess::PriorityReadSync(std::uint8_t index, const kc::Core::DataList& list) const
{
    // Tested before the empty list: an index beyond the count fails even when there is nothing to
    // read.
    if (index >= m_Count) {
        return false;
    }
    if (list.empty()) {
        return true;
    }
    // The scope's flag belongs to this thread and needs no lock; the lock is taken only when the
    // bound thread has to be compared.
    bool bounded = t_Bounded;
    if (!bounded) {
        std::lock_guard lock(m_BoundLock);
        bounded = m_BoundThread == std::this_thread::get_id();
    }
    return bounded ? BoundedRead(index, list) : GetCommunication(index).PriorityReadSync(list);
}

bool PlcAccess::BoundedRead(std::uint8_t index, const kc::Core::DataList& list) const
{
    const DataModel::Data<bool>* state = nullptr;
    std::chrono::milliseconds bound{};
    {
        // State and bound are copied out so that m_BoundLock is not held during the wait below.
        std::lock_guard lock(m_BoundLock);
        state = index < m_States.size() ? m_States[index] : nullptr;
        bound = std::chrono::milliseconds(m_BoundMs);
    }
    // A known disconnected PLC fails at once, and no read is queued for it.
    if (state != nullptr && !state->GetValue()) {
        return false;
    }
    // A PLC that is connected but has not answered since (one that is silent, or still on its
    // first answer) would hold the thread for the whole bound: it is only asked, and its values
    // come when they come. One that has answered is waited for as long as the bound allows.
    kc::Core::Command::HasAnswered answered;
    // This way out needs a known state, a command that was carried out and the answer "not yet".
    // If the command itself fails, the timed wait below still takes place.
    if (state != nullptr && GetCommunication(index).Execute(answered) && !answered.answered) {
        GetCommunication(index).PriorityReadAsync(list, {});
        return false;
    }
    auto end = std::chrono::steady_clock::now() + bound;
    if (t_HasBudget) {
        // The earlier end wins: a bound of 300 ms with 100 ms of budget left waits for 100 ms at
        // most. Several reads under one budget thus share its time instead of each getting the
        // full bound.
        end = std::min(end, t_BudgetEnd);
    }
    if (std::chrono::steady_clock::now() >= end) {
        // Nothing left to wait with: the read is still asked for, its values come when they come.
        GetCommunication(index).PriorityReadAsync(list, {});
        return false;
    }
    // Shared with the completion, which may still come after this method has returned on its time
    // limit or its stop.
    auto pending = std::make_shared<PendingRead>();
    GetCommunication(index).PriorityReadAsync(list, [pending](bool success) {
        std::lock_guard lock(pending->lock);
        pending->answered = true;
        pending->result = success;
        pending->done.notify_all();
    });
    // Locked only after the request was made: a completion called at once on this thread takes the
    // same mutex and would deadlock. An answer that came before the wait is seen through the
    // predicate.
    std::unique_lock lock(pending->lock);
    const auto arrived = [&] { return pending->answered; };
    if (t_Stopped == nullptr) {
        pending->done.wait_until(lock, end, arrived);
    } else {
        // The stop is called with pending->lock held, so a slow one also holds up the completion.
        while (!pending->answered && std::chrono::steady_clock::now() < end && !(*t_Stopped)()) {
            pending->done.wait_until(
                lock, std::min(end, std::chrono::steady_clock::now() + StopSlice), arrived);
        }
    }
    // Running out of time counts as failure, although the values may still arrive later.
    return pending->answered && pending->result;
}

bool PlcAccess::PriorityWriteSync(std::uint8_t index, const kc::Core::DataList& list) const
{
    return index < m_Count && (list.empty() || GetCommunication(index).PriorityWriteSync(list));
}

bool PlcAccess::PriorityReadAsync(std::uint8_t index, const kc::Core::DataList& list,
                                  const Completion& completion) const
{
    // An index beyond the count returns false without calling the completion.
    return index < m_Count && GetCommunication(index).PriorityReadAsync(list, completion);
}

bool PlcAccess::PriorityWriteAsync(std::uint8_t index, const kc::Core::DataList& list,
                                   const Completion& completion) const
{
    return index < m_Count && GetCommunication(index).PriorityWriteAsync(list, completion);
}

bool PlcAccess::Execute(std::uint8_t index, const kc::Core::Command::Abs& command) const
{
    return GetCommunication(index).Execute(command);
}

bool PlcAccess::ReadValue(Value* value) const
{
    if (value == nullptr) {
        return false;
    }
    // Stays true for a value that no communication serves, since nothing was there to fail.
    bool result = true;
    ForEachOfMask(value->GetCommunicationMask(), m_Count, [&](std::uint8_t i) {
        // The read stands before && result, so it also happens after an earlier failure; the other
        // way round the remaining communications would be skipped.
        result = PriorityReadSync(i, {value->GetData()}) && result;
    });
    return result;
}

bool PlcAccess::ReadValues(const std::vector<Value*>& values) const
{
    // Collects the values into one request per communication: A with mask 0b01 and B with mask
    // 0b11 give {A, B} for index 0 and {B} for index 1.
    std::vector<kc::Core::DataList> lists(m_Count);
    std::vector<const Value*> taken;
    for (Value* value : values) {
        // Null and internal values are skipped, and a value given twice is read once.
        if (value == nullptr || value->HasFlag(Value::Internal) ||
            std::find(taken.begin(), taken.end(), value) != taken.end()) {
            continue;
        }
        taken.push_back(value);
        ForEachOfMask(value->GetCommunicationMask(), m_Count,
                      [&](std::uint8_t i) { lists[i].push_back(value->GetData()); });
    }
    bool result = true;
    for (std::uint8_t i = 0; i < m_Count; ++i) {
        result = PriorityReadSync(i, lists[i]) && result;
    }
    return result;
}

bool PlcAccess::WriteValue(Value* value) const
{
    if (value == nullptr) {
        return false;
    }
    bool result = true;
    ForEachOfMask(value->GetCommunicationMask(), m_Count, [&](std::uint8_t i) {
        result = PriorityWriteSync(i, {value->GetData()}) && result;
    });
    return result;
}

bool PlcAccess::WriteValueAndNotify(Value* value) const
{
    if (value == nullptr) {
        return false;
    }
    bool result = true;
    ForEachOfMask(value->GetCommunicationMask(), m_Count, [&](std::uint8_t i) {
        // The command below follows only a successful write, so after a failure the implicit
        // writes of the value are left as they are on that communication.
        if (!PriorityWriteSync(i, {value->GetData()})) {
            result = false;
            return;
        }
        kc::Core::Command::RemoveImplicitWrites written;
        written.list = {value->GetData()};
        Execute(i, written);
    });
    return result;
}

bool PlcAccess::Serves(const Value* value) const
{
    bool served = false;
    if (value != nullptr) {
        ForEachOfMask(value->GetCommunicationMask(), m_Count, [&](std::uint8_t) { served = true; });
    }
    return served;
}

bool PlcAccess::WriteValueAsync(Value* value, const Completion& completion) const
{
    // Returns without calling the completion. It also ensures that the count below is at least 1,
    // without which the collector would never finish.
    if (!Serves(value)) {
        return false;
    }
    // Counted in a pass of its own before the first write, because answers may arrive while the
    // writes are still being started and the collector needs the final number by then.
    std::uint32_t count = 0;
    ForEachOfMask(value->GetCommunicationMask(), m_Count, [&](std::uint8_t) { ++count; });
    auto collector = std::make_shared<CallbackCollector>(completion, count);
    ForEachOfMask(value->GetCommunicationMask(), m_Count, [&](std::uint8_t i) {
        // A proxy that refuses at once reports false through the completion as well.
        PriorityWriteAsync(i, {value->GetData()}, [collector](bool ok) { collector->Add(ok); });
    });
    return true;
}

void PlcAccess::SwitchValueCommand(Value* value, bool on) const
{
    if (value == nullptr) {
        return;
    }
    kc::Core::Command::ChangeImplicitWriteFwdState command;
    command.data = value->GetData();
    // Note the direction: on = true sends Disable, and false sends Enable.
    command.state = on ? kc::Core::Command::ChangeImplicitWriteFwdState::Disable
                       : kc::Core::Command::ChangeImplicitWriteFwdState::Enable;
    ForEachOfMask(value->GetCommunicationMask(), m_Count,
                  [&](std::uint8_t i) { Execute(i, command); });
}

void PlcAccess::ExecuteOnAll() const
{
    const kc::Core::Command::TurnOffImplicitWrites command;
    for (std::uint8_t i = 0; i < m_Count; ++i) {
        Execute(i, command);
    }
}

void PlcAccess::ExecuteOnAllOther() const
{
    const kc::Core::Command::TurnOnImplicitWrites command;
    for (std::uint8_t i = 0; i < m_Count; ++i) {
        Execute(i, command);
    }
}

bool PlcAccess::StartListRead(const char* what, const std::vector<kc::Core::DataList>& lists,
                              const kc::CommunicationProxy& proxy,
                              const Completion& completion) const
{
    HALYARD_LOG(kc::Logger::Log::Debug, "tag") << what << std::endl;
    // Throws if the proxy is none of the record's communications, and at() throws if its index has
    // no list, so a caller gets an exception in these cases and not false.
    const std::uint8_t index = CommunicationIndexFinder(proxy);
    return proxy.PriorityReadAsync(lists.at(index), completion);
}

bool PlcAccess::StartErrorRefresh(const kc::CommunicationProxy& proxy,
                                  const Completion& completion) const
{
    return StartListRead("Start error refresh", m_ErrorRefreshLists, proxy, completion);
}

bool PlcAccess::StartReadAllStrings(const kc::CommunicationProxy& proxy,
                                    const Completion& completion) const
{
    return StartListRead("Start read all strings", m_StringLists, proxy, completion);
}

void PlcAccess::StartDataSync(const Completion& completion) const
{
    // A collector expecting no answers would never report, so success is reported here directly.
    if (m_Count == 0) {
        if (completion) {
            completion(true);
        }
        return;
    }
    auto collector = std::make_shared<CallbackCollector>(completion, m_Count);
    for (std::uint8_t i = 0; i < m_Count; ++i) {
        // A communication that refuses the command may not call the completion at all; the
        // collector must hear from every one of them exactly once.
        const OnceCompletion once([collector](bool success) { collector->Add(success); });
        kc::Core::Command::ReadAllRegisteredTags command;
        // The command's copy and once share their state: if the communication has already
        // reported, the once(false) below does nothing.
        command.completion = once;
        if (!Execute(i, command)) {
            once(false);
        }
    }
}

void PlcAccess::SetAssignAndSyncWriteService(std::shared_ptr<AssignAndSyncWriteAbs> service)
{
    m_AssignAndSyncWrite = std::move(service);
}

bool PlcAccess::AssignAndSyncWrite(ValueFormatter& formatter, const std::string& text) const
{
    // Without a service the result is false, the same as for an assignment that failed.
    return m_AssignAndSyncWrite && m_AssignAndSyncWrite->AssignAndSyncWrite(formatter, text);
}

bool PlcAccess::SyncWrite(SyncWriteOperation& operation) const
{
    return m_AssignAndSyncWrite && m_AssignAndSyncWrite->SyncWrite(operation);
}

void ErrorReporter::Notify(const std::shared_ptr<kc::Error::MessageAbs>& message)
{
    if (!message) {
        return;
    }
    // A daemon also tells its web-server processes; elsewhere nothing is forwarded.
    Tiller::Utility::TaskQueue::Instance().Post([text = message->GetMessage()] {
        ::SystemMessage::PostCommunicationDisturbed(text);
        ::SystemMessage::ForwardOverRpc(20, text, false, ::SystemMessage::Action::Continue);
    });
}

} // namespace Tag
