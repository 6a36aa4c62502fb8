// The one way of the runtime's own code to the PLC communications outside the cyclic
// subscriptions: reads, writes and commands by communication index or by a value's mask.
#pragma once

#include <datamodel/DataFwd.h>
#include <error/ObserverAbs.h>
#include <manager/CoreTypes.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kc {
class CommunicationProxy;
namespace Feature::detail {
class SlaveSyncer;
}
} // namespace kc

namespace Tag {

class AssignAndSyncWriteAbs;
class CommunicationRecordAbs;
class SyncWriteOperation;
class Value;
class ValueFormatter;

// The communication index (0 to 7) of the proxy's communication, found through the record of the
// communication creation. Throws std::logic_error "CommunicationIndexFinder: Cannot find
// communication" when none of the eight indices has it.
std::uint8_t CommunicationIndexFinder(const kc::CommunicationProxy& proxy);

// Joins the completions of several communications into one. Completions arrive from several
// communication threads at once; the final completion runs once, on the thread of the last one,
// with true only when every one reported true.
class CallbackCollector
{
public:
    using Completion = std::function<void(bool)>;

    CallbackCollector(Completion completion, std::uint32_t expected);
    void Add(bool success);

private:
    std::mutex m_Lock;
    Completion m_Completion;
    std::uint32_t m_Expected;
    std::uint32_t m_Received = 0;
    std::uint32_t m_Successes = 0;
};

// No lock: the number of communications, the read lists and the service are set up during
// start-up and only read afterwards. Every call takes a fresh proxy from the record; none is kept.
// The synchronous reads and writes return true only when every proxy involved returned true; an
// empty list (nothing of the communication to transfer) counts as success.
class PlcAccess
{
public:
    using Completion = std::function<void(bool)>;

    static PlcAccess& Instance();

    PlcAccess();
    ~PlcAccess();
    PlcAccess(const PlcAccess&) = delete;
    PlcAccess& operator=(const PlcAccess&) = delete;

    // Without a record no communication is reached.
    void SetCommunicationRecord(std::shared_ptr<const CommunicationRecordAbs> record);
    const CommunicationRecordAbs* GetCommunicationRecord() const { return m_Record.get(); }
    // The communication of the index; empty without one.
    kc::CommunicationProxy GetCommunication(std::uint8_t index) const;

    // Copies the values of tags served by several communications from master to slaves; it
    // reaches the communications through the record.
    kc::Feature::detail::SlaveSyncer& GetSlaveSyncer() const { return *m_SlaveSyncer; }

    // Resizes both read-list sets (new lists empty, surplus lists dropped).
    void SetNumberOfCommunications(std::uint8_t count);
    std::uint8_t GetNumberOfCommunications() const { return m_Count; }

    // Every communication of the value's mask below the number of lists; a null value is ignored.
    void AddErrorRefreshValue(Value* value, bool front);
    // Kind 1: the error-refresh lists (at the end); kind 12: the string lists; else nothing.
    void AddValueToReadLists(std::uint8_t kind, Value* value);
    const kc::Core::DataList& GetErrorRefreshList(std::uint8_t index) const;
    const kc::Core::DataList& GetStringList(std::uint8_t index) const;

    // The thread that must never wait long for a PLC (the GUI thread) and how long one of its
    // synchronous reads may wait at most. On that thread a read of a communication whose state
    // says it is not connected (down, or still connecting) fails at once without a request: its
    // values come with the cyclic reads; so does one of a communication that is connected but
    // whose PLC has not answered since (HasAnswered), except that its read is still asked for, its
    // values arriving when they come. Any other read there waits at most the bound (or what
    // is left of a ReadBudget); past it the read fails and goes on in the background, its values
    // arriving when they come. Other threads wait for the result as ever.
    void BoundReadsOf(std::thread::id thread, std::uint32_t boundMs);
    // The communication-state value of the communication (true while connected); null forgets it.
    // Without one the communication counts as connected.
    void SetConnectionState(std::uint8_t index, const DataModel::Data<bool>* state);

    // While it lives, the synchronous reads of the thread that made it are bounded as those of
    // the bounded thread are (a print job's worker reading a page's values: a PLC that is down
    // or silent must not hold the printout). Scopes nest. stopped, when given, is asked while a
    // read waits: once it answers true the read gives up at once (a printout cancelled at the
    // runtime's end); without one a scope keeps the enclosing scope's.
    class BoundedReads
    {
    public:
        explicit BoundedReads(std::function<bool()> stopped = {});
        ~BoundedReads();
        BoundedReads(const BoundedReads&) = delete;
        BoundedReads& operator=(const BoundedReads&) = delete;

    private:
        std::function<bool()> m_Stopped;
        bool m_Previous;
        const std::function<bool()>* m_PreviousStopped;
    };

    // One bound shared by every synchronous read of the bounded thread while it lives (a screen
    // change reading each communication in turn). Scopes nest; the inner one cannot lengthen the
    // outer one's bound.
    class ReadBudget
    {
    public:
        explicit ReadBudget(std::chrono::milliseconds bound);
        // The bound of PlcAccess::BoundReadsOf.
        ReadBudget();
        ~ReadBudget();
        ReadBudget(const ReadBudget&) = delete;
        ReadBudget& operator=(const ReadBudget&) = delete;

    private:
        std::chrono::steady_clock::time_point m_Previous;
        bool m_HadPrevious;
    };

    // False for an index not below the count, else the proxy's result (bounded on the bounded
    // thread, see BoundReadsOf).
    bool PriorityReadSync(std::uint8_t index, const kc::Core::DataList& list) const;
    bool PriorityWriteSync(std::uint8_t index, const kc::Core::DataList& list) const;
    // False, without calling the completion, for an index not below the count; else the proxy's
    // result, the completion reporting the outcome.
    bool PriorityReadAsync(std::uint8_t index, const kc::Core::DataList& list,
                           const Completion& completion) const;
    bool PriorityWriteAsync(std::uint8_t index, const kc::Core::DataList& list,
                            const Completion& completion) const;
    bool Execute(std::uint8_t index, const kc::Core::Command::Abs& command) const;

    // Per communication of the value's mask below the count; false for a null value or a failed
    // transfer. A mask without communications transfers nothing and gives true.
    bool ReadValue(Value* value) const;
    bool WriteValue(Value* value) const;
    // After each successful write the communication drops the value's pending implicit writes.
    bool WriteValueAndNotify(Value* value) const;
    // Every communication below the count once, with the data of the values it serves (each value
    // once, internal values and null ones never); every one is read also after one failed, so
    // that a PLC that is down keeps nobody else's values from being read. False when a read
    // failed; nothing to read is no failure.
    bool ReadValues(const std::vector<Value*>& values) const;
    // Whether a communication below the count serves the value.
    bool Serves(const Value* value) const;
    // A priority write of the value to every communication of its mask below the count; the
    // completion runs once, on a communication thread, with true only when every one of them
    // wrote it. False, without calling the completion, when no communication serves the value.
    bool WriteValueAsync(Value* value, const Completion& completion) const;
    // Holds back (on) or releases (off) the driver's implicit writes of the value's data object.
    void SwitchValueCommand(Value* value, bool on) const;
    // Implicit writes off on every communication / on again, ignoring results; a script runs in
    // between.
    void ExecuteOnAll() const;
    void ExecuteOnAllOther() const;

    // Read the communication's error-refresh / string list asynchronously. Throw std::logic_error
    // for a proxy of no known communication and std::out_of_range for an index without list.
    bool StartErrorRefresh(const kc::CommunicationProxy& proxy, const Completion& completion) const;
    bool StartReadAllStrings(const kc::CommunicationProxy& proxy,
                             const Completion& completion) const;
    // The data synchronisation of every communication; the completion runs once with true when
    // all succeeded (at once with true when there are none).
    void StartDataSync(const Completion& completion) const;

    void SetAssignAndSyncWriteService(std::shared_ptr<AssignAndSyncWriteAbs> service);
    // False while no service is set.
    bool AssignAndSyncWrite(ValueFormatter& formatter, const std::string& text) const;
    bool SyncWrite(SyncWriteOperation& operation) const;

private:
    bool BoundedRead(std::uint8_t index, const kc::Core::DataList& list) const;
    bool StartListRead(const char* what, const std::vector<kc::Core::DataList>& lists,
                       const kc::CommunicationProxy& proxy, const Completion& completion) const;

    std::uint8_t m_Count = 0;
    std::vector<kc::Core::DataList> m_ErrorRefreshLists;
    std::vector<kc::Core::DataList> m_StringLists;
    std::shared_ptr<const CommunicationRecordAbs> m_Record;
    std::shared_ptr<AssignAndSyncWriteAbs> m_AssignAndSyncWrite;
    std::unique_ptr<kc::Feature::detail::SlaveSyncer> m_SlaveSyncer;
    mutable std::mutex m_BoundLock;
    std::thread::id m_BoundThread;
    std::uint32_t m_BoundMs = 1000;
    std::vector<const DataModel::Data<bool>*> m_States;
};

// The communications' error observer: every published error message becomes system message 20
// "Communication disturbed: '%1' !", posted from the GUI thread's task queue.
class ErrorReporter final : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override;
};

} // namespace Tag
