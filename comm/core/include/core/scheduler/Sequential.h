// The sequential scheduler of one communication: tag registry, subscriptions, request
// processing and the cyclic lists, all used on the scheduler thread only.
#pragma once

#include <core/EfficiencyLogger.h>
#include <core/IOMode.h>
#include <core/scheduler/CyclicList.h>
#include <core/scheduler/Diagnostics.h>
#include <core/scheduler/ErrorMessages.h>
#include <core/scheduler/ObjectIndex.h>
#include <core/scheduler/TagHistory.h>
#include <core/tag/DirectTag.h>
#include <core/tag/RegistrationBlocks.h>
#include <core/value/ProxyList.h>

#include <error/Manager.h>
#include <error/Proxy.h>
#include <manager/CoreTypes.h>

#include <platform/Clock.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kc::Scheduler {

// Policies bundles:
//   Address: the tag address type (see core/tag/RegistrationBlocks.h) with a static
//     Print(std::ostream&, const Address&).
//   Client: the protocol client, called on the scheduler thread:
//     int Read(const TagRecord&), int Write(const TagRecord&): 0, or the handle of an error
//       message stored in the error manager;
//     optionally int ReadBlock(const kc::Core::Blocks::ReadBlock<TagRecord>&): reads a block of
//       a list read in one request, each member's values from its place in the answer, as Read
//       would read the block's AsRecord();
//     void UpdateCommunicationState(int served, int failed, int handle): counts the values and
//       sets the communication-state tag (true for handle 0 and for a refusal);
//     bool IsRefusal(int handle) const: the last request's failure was the PLC's refusal of it
//       (it answered, so it is reachable and the other tags of a request are still read).
template <class Policies> class Sequential
{
public:
    using Address = typename Policies::Address;
    using Client = typename Policies::Client;
    using ValueList = kc::Core::Value::DefaultProxyList;
    using TagRecord = kc::Adapter::Direct::Tag<Address, std::shared_ptr<ValueList>>;
    using Container = kc::Core::detail::TagContainer<TagRecord>;
    using Completion = kc::Core::Completion;
    using DataList = kc::Core::DataList;

    // Starts inactive: requests fail and no cyclic work is done until SetActive(true).
    Sequential(std::shared_ptr<Client> client, const kc::Error::Proxy& errorProxy)
        : m_Client(std::move(client)), m_ErrorProxy(&errorProxy), m_History(errorProxy)
    {}
    virtual ~Sequential() = default;
    Sequential(const Sequential&) = delete;
    Sequential& operator=(const Sequential&) = delete;

    // --- registry and subscriptions ---

    // One entry per data object of each record; an object registered before keeps its record.
    // A record is kept once, when it brings an object not registered before.
    void RegisterTags(const Container& tags)
    {
        for (const auto& tag : tags) {
            if (!tag.GetValue()) {
                continue;
            }
            uint32_t index = Index::None;
            for (const auto& entry : tag.GetValue()->GetEntries()) {
                if (!entry.second || m_Registry.Contains(entry.second->GetData())) {
                    continue;
                }
                if (index == Index::None) {
                    index = static_cast<uint32_t>(m_Records.size());
                    m_Records.push_back(tag);
                }
                m_Registry.Insert(entry.second->GetData(), index);
            }
        }
        for (const auto& tag : tags) {
            Diagnostics::LogRegisteredTag(m_Name, tag);
        }
        // A tag registered for cyclic writing (the status words) goes out on its cycle from now
        // on, whether or not anything subscribes it.
        bool cyclicWrite = false;
        for (const auto& tag : tags) {
            if (tag.GetValue() && kc::Core::IO::Has(tag.GetIOMode(), kc::Core::IO::CyclicWrite)) {
                m_RegisteredCyclicWrites.push_back(tag);
                cyclicWrite = true;
            }
        }
        if (cyclicWrite) {
            kc::Adapter::Direct::SortUniqueByIdentity(m_RegisteredCyclicWrites);
            m_CyclicWrite.Update(CyclicWrites());
        }
    }

    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }

    // Appends the records of the registered objects, in list order, duplicates included.
    void LookUpTags(const DataList& list, std::vector<TagRecord>& out) const
    {
        out.reserve(out.size() + list.size());
        for (auto* data : list) {
            if (const uint32_t index = m_Registry.Find(data); index != Index::None) {
                out.push_back(m_Records[index]);
            }
        }
    }
    DataList FindUnregistered(const DataList& list) const
    {
        DataList missing;
        for (auto* data : list) {
            if (!m_Registry.Contains(data)) {
                missing.push_back(data);
            }
        }
        return missing;
    }
    std::optional<TagRecord> FindTag(DataModel::DataAbs* data) const
    {
        const uint32_t index = m_Registry.Find(data);
        return index != Index::None ? std::optional<TagRecord>(m_Records[index]) : std::nullopt;
    }

    bool Subscribe(const DataList& list, const Completion& completion)
    {
        m_Requested.insert(m_Requested.end(), list.begin(), list.end());
        return Finish(Resolve(), completion);
    }

    bool Unsubscribe(const DataList& list, const Completion& completion)
    {
        const int unsubscribeError = RemoveRequested(list);
        const int resolveError = Resolve();
        return Finish(unsubscribeError != 0 ? unsubscribeError : resolveError, completion);
    }

    bool ChangeSubscription(const DataList& subscribe, const DataList& unsubscribe,
                            const Completion& completion)
    {
        const int unsubscribeError = RemoveRequested(unsubscribe);
        m_Requested.insert(m_Requested.end(), subscribe.begin(), subscribe.end());
        const int resolveError = Resolve();
        return Finish(unsubscribeError != 0 ? unsubscribeError : resolveError, completion);
    }

    // Stops all cyclic work; the requested objects stay for the next resolution.
    void UnsubscribeAll()
    {
        m_Subscribed.clear();
        m_CyclicRead.Update(m_Subscribed);
        m_CyclicWrite.Update(CyclicWrites());
    }

    const std::vector<TagRecord>& GetSubscribedTags() const { return m_Subscribed; }
    const DataList& GetRequestedObjects() const { return m_Requested; }

    // --- requests ---

    // Reads each listed tag once; the first failing tag ends the request.
    bool Read(const DataList& list, const Completion& completion)
    {
        kc::Core::EfficiencyLogger::ReadMeasurement measurement(static_cast<unsigned>(list.size()));
        if (!m_Active) {
            return Complete(completion, false);
        }
        if (!CollectOnce(list, m_ReadScratch)) {
            m_ErrorProxy->Publish(RaiseError<ErrorMsg_E_READ_NONREGISTERD_TAG__Class>());
            return Complete(completion, false);
        }
        KeepReadable(m_ReadScratch);
        return Complete(completion, ReadInBlocks(m_ReadScratch));
    }

    // Every registry entry once per data object, without reduction by identity.
    bool ReadAllRegisteredTags(const Completion& completion)
    {
        kc::Core::EfficiencyLogger::ScopeMeasurement measurement("ReadAllRegisteredTags");
        if (!m_Active) {
            return Complete(completion, false);
        }
        // In the order of the objects' addresses, as the registry always gave them.
        auto entries = m_Registry.Entries();
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return std::less<const DataModel::DataAbs*>()(a.first, b.first);
        });
        std::vector<const TagRecord*> all;
        all.reserve(entries.size());
        for (const auto& entry : entries) {
            all.push_back(&m_Records[entry.second]);
        }
        KeepReadable(all);
        std::size_t cursor = 0;
        return Complete(completion, ReadEach(all, cursor));
    }

    // Writes each listed tag once; true only when every tag succeeded.
    bool Write(const DataList& list, const Completion& completion)
    {
        kc::Core::EfficiencyLogger::IOMeasurement measurement("Write",
                                                              static_cast<unsigned>(list.size()));
        if (!m_Active) {
            return Complete(completion, false);
        }
        std::vector<TagRecord> tags;
        LookUpTags(list, tags);
        if (tags.size() != list.size()) {
            m_ErrorProxy->Publish(RaiseError<ErrorMsg_E_WRITE_NONREGISTERD_TAG__Class>());
            Diagnostics::LogUnregisteredWrite(FindUnregistered(list));
            return Complete(completion, false);
        }
        kc::Adapter::Direct::SortUniqueByIdentity(tags);
        return Complete(completion, WriteRequestTags(tags));
    }

    std::optional<kc::Core::IO::Mode> GetIOMode(DataModel::DataAbs* data) const
    {
        auto tag = FindTag(data);
        if (!tag) {
            return std::nullopt;
        }
        return static_cast<kc::Core::IO::Mode>(tag->GetIOMode());
    }

    // --- state ---

    void SetActive(bool active) { m_Active = active; }
    // Any thread: the scheduler is being stopped; its own waits end within a slice.
    void RequestStop() { m_Stopping.store(true); }
    bool IsStopping() const { return m_Stopping.load(); }
    // Scheduler thread: sleeps ms on the process clock unless a stop comes first (false then).
    bool PauseMs(uint32_t ms) const
    {
        constexpr uint32_t slice = 10;
        while (ms > 0 && !IsStopping()) {
            const uint32_t step = std::min(ms, slice);
            Platform::Clock().SleepMs(step);
            ms -= step;
        }
        return !IsStopping();
    }
    bool IsActive() const { return m_Active; }
    void SetTagHistoryRefreshTime(uint32_t ms) { m_History.SetRefreshTime(ms); }
    TagHistory<TagRecord>& History() { return m_History; }

    // --- cyclic work ---

    bool IsPollPending() const { return m_Active && m_CyclicRead.HasEntries(); }
    bool IsCyclicWritePending() const { return m_Active && m_CyclicWrite.HasEntries(); }
    // One entry of each list; served tells whether a tag went to the client.
    bool ProcessNextCyclicWrite(bool* served = nullptr)
    {
        return m_CyclicWrite.ProcessNext(
            [this](const TagRecord& tag) { return CyclicWriteTag(tag); }, served);
    }
    bool ProcessNextPoll(bool* served = nullptr)
    {
        return m_CyclicRead.ProcessNext([this](const TagRecord& tag) { return ReadTag(tag); },
                                        served);
    }
    // Milliseconds until either list can serve a tag; NeverDue without cyclic work.
    uint32_t TimeUntilCyclicDue() const
    {
        uint32_t due = CyclicList<TagRecord>::NeverDue;
        if (IsCyclicWritePending()) {
            due = std::min(due, m_CyclicWrite.TimeUntilDue());
        }
        if (IsPollPending()) {
            due = std::min(due, m_CyclicRead.TimeUntilDue());
        }
        return due;
    }
    const CyclicList<TagRecord>& CyclicReadList() const { return m_CyclicRead; }
    const CyclicList<TagRecord>& CyclicWriteList() const { return m_CyclicWrite; }

private:
    static bool Complete(const Completion& completion, bool result)
    {
        if (completion) {
            completion(result);
        }
        return result;
    }

    // Common last step of the subscription changes: 0, or the handle of the error it raised.
    int Resolve()
    {
        m_Subscribed.clear();
        std::sort(m_Requested.begin(), m_Requested.end(), std::less<DataModel::DataAbs*>());
        m_Requested.erase(std::unique(m_Requested.begin(), m_Requested.end()), m_Requested.end());
        m_Subscribed.reserve(m_Requested.size());
        LookUpTags(m_Requested, m_Subscribed);
        if (m_Subscribed.size() == m_Requested.size()) {
            kc::Adapter::Direct::SortUniqueByIdentity(m_Subscribed);
            return 0;
        }
        const int handle = RaiseError<ErrorMsg_E_SUBSCRIBE_NONREGISTERD_TAG__Class>();
        Diagnostics::LogRegistryError(handle, FindUnregistered(m_Requested));
        return handle;
    }

    // Removes every occurrence of each object; objects never requested raise one error.
    int RemoveRequested(const DataList& list)
    {
        DataList missing;
        for (auto* data : list) {
            auto kept = std::remove(m_Requested.begin(), m_Requested.end(), data);
            if (kept == m_Requested.end()) {
                missing.push_back(data);
            }
            m_Requested.erase(kept, m_Requested.end());
        }
        if (missing.empty()) {
            return 0;
        }
        const int handle = RaiseError<ErrorMsg_E_UNSUBSCRIBE_NONSUBSCRIBED_TAG__Class>();
        Diagnostics::LogRegistryError(handle, missing);
        return handle;
    }

    // The subscribed tags and those registered for cyclic writing; the list keeps the ones
    // with the cyclic-write bit.
    std::vector<TagRecord> CyclicWrites() const
    {
        std::vector<TagRecord> tags = m_Subscribed;
        tags.insert(tags.end(), m_RegisteredCyclicWrites.begin(), m_RegisteredCyclicWrites.end());
        kc::Adapter::Direct::SortUniqueByIdentity(tags);
        return tags;
    }

    bool Finish(int error, const Completion& completion)
    {
        if (error != 0) {
            m_ErrorProxy->Publish(error);
            return Complete(completion, false);
        }
        m_CyclicRead.Update(m_Subscribed);
        m_CyclicWrite.Update(CyclicWrites());
        Diagnostics::LogSubscribedTags(m_Subscribed);
        return Complete(completion, true);
    }

    // The registry's records of the listed objects, each once, in the order of their first
    // object in the list; false when an object is not registered.
    bool CollectOnce(const DataList& list, std::vector<const TagRecord*>& out)
    {
        out.clear();
        out.reserve(list.size());
        m_Marks.resize(m_Records.size(), 0);
        if (++m_MarkRound == 0) {
            std::fill(m_Marks.begin(), m_Marks.end(), 0);
            m_MarkRound = 1;
        }
        // A list read of thousands of objects finds most slots out of the cache.
        return kc::Core::Blocks::VisitPrefetchingAhead(
            list.size(), 16, [&](std::size_t i) { m_Registry.Prefetch(list[i]); },
            [&](std::size_t i) {
                const uint32_t index = m_Registry.Find(list[i]);
                if (index == Index::None) {
                    return false;
                }
                if (m_Marks[index] != m_MarkRound) {
                    m_Marks[index] = m_MarkRound;
                    out.push_back(&m_Records[index]);
                }
                return true;
            });
    }

    static void KeepReadable(std::vector<const TagRecord*>& tags)
    {
        std::erase_if(tags, [](const TagRecord* tag) {
            return !kc::Core::IO::Has(tag->GetIOMode(), kc::Core::IO::Read) || !tag->GetValue();
        });
    }

    // A tag the PLC refuses fails alone; any other failure (no connection, no answer) ends the
    // request at that tag.
    bool ReadEach(std::span<const TagRecord* const> tags, std::size_t& cursor)
    {
        bool all = true;
        for (; cursor < tags.size(); ++cursor) {
            const int answer = ReadAnswer(*tags[cursor]);
            if (answer == 0) {
                continue;
            }
            all = false;
            if (!m_Client->IsRefusal(answer)) {
                return false;
            }
        }
        return all;
    }

    // The tags of one read request go out in blocks of neighbouring addresses (the limits of the
    // registration blocks), each value assigned from its block's answer; a block that fails is
    // read again tag by tag, so that a gap the PLC refuses costs only its own tags and a failure
    // is counted and reported for a tag as before. As in ReadEach, only a tag the PLC refuses
    // lets the request go on after it.
    bool ReadInBlocks(std::vector<const TagRecord*>& tags)
    {
        bool all = true;
        const bool reached = kc::Core::Blocks::ForEachReadBlock(
            tags, [&](const kc::Core::Blocks::ReadBlock<TagRecord>& block) {
                const auto members = block.Members();
                if (members.size() == 1) {
                    const int answer = ReadAnswer(block.Lowest());
                    all = all && answer == 0;
                    return answer == 0 || m_Client->IsRefusal(answer);
                }
                if (ReadBlockOnce(block) == 0) {
                    Account(block.ValueCount(), 0);
                    return true;
                }
                std::size_t cursor = 0;
                all = ReadEach(members, cursor) && all;
                return cursor == members.size();
            });
        return reached && all;
    }

    // A client that assigns an answer to the members' own lists reads the block as it is;
    // otherwise the block goes out as one record holding all their proxies.
    int ReadBlockOnce(const kc::Core::Blocks::ReadBlock<TagRecord>& block)
    {
        if constexpr (requires { m_Client->ReadBlock(block); }) {
            return m_Client->ReadBlock(block);
        } else {
            return m_Client->Read(block.AsRecord());
        }
    }

    bool WriteEach(std::vector<TagRecord> tags)
    {
        std::size_t succeeded = 0;
        for (const auto& tag : tags) {
            succeeded += WriteTag(tag) ? 1 : 0;
        }
        return succeeded == tags.size();
    }

    bool WriteRequestTags(std::vector<TagRecord>& tags)
    {
        // A tag that goes out cyclically may also be written at once, when its value changes.
        auto writable = std::stable_partition(tags.begin(), tags.end(), [](const TagRecord& tag) {
            return kc::Core::IO::Has(tag.GetIOMode(), kc::Core::IO::Write) ||
                   kc::Core::IO::Has(tag.GetIOMode(), kc::Core::IO::CyclicWrite);
        });
        if (writable == tags.end()) {
            return WriteEach(tags);
        }
        WriteEach(std::vector<TagRecord>(tags.begin(), writable));
        const int handle = RaiseError<ErrorMsg_E_TAG_NOT_WRITABLE__Class>();
        bool report = false;
        for (auto tag = writable; tag != tags.end(); ++tag) {
            report = m_History.ExpireAndCheck(*tag) || report;
        }
        if (report) {
            m_ErrorProxy->Publish(handle);
        }
        return false;
    }

    // Counts the tag's values and sets the communication state for the answer.
    void Account(const TagRecord& tag, int answer) { Account(tag.ValueCount(), answer); }
    void Account(std::size_t values, int answer)
    {
        const auto count = static_cast<int>(values);
        if (count > 0) {
            m_Client->UpdateCommunicationState(count, count, answer);
        }
    }

    void ReportThrottled(const TagRecord& tag, int handle)
    {
        m_History.ExpireOld();
        if (m_History.ShouldReport(tag)) {
            m_ErrorProxy->Publish(handle);
        }
    }

    // 0, or the tag's error, counted and reported.
    int ReadAnswer(const TagRecord& tag)
    {
        const int answer = m_Client->Read(tag);
        Account(tag, answer);
        if (answer != 0) {
            ReportThrottled(tag, answer);
        }
        return answer;
    }

    bool ReadTag(const TagRecord& tag) { return ReadAnswer(tag) == 0; }

    bool CyclicWriteTag(const TagRecord& tag)
    {
        const int answer = m_Client->Write(tag);
        Account(tag, answer);
        if (answer == 0) {
            return true;
        }
        ReportThrottled(tag, answer);
        return false;
    }

    // A failure whose message has error class 6 counts as success of the tag.
    bool WriteTag(const TagRecord& tag)
    {
        const int answer = m_Client->Write(tag);
        Account(tag, answer);
        if (answer == 0) {
            return true;
        }
        const auto message = kc::Error::Manager::Instance().GetErrorMessage(answer);
        const bool tolerated = message && static_cast<int>(message->GetECL()) == 6;
        ReportThrottled(tag, answer);
        return tolerated;
    }

    std::shared_ptr<Client> m_Client;
    const kc::Error::Proxy* m_ErrorProxy;
    TagHistory<TagRecord> m_History;
    bool m_Active = false;
    std::atomic<bool> m_Stopping{false};
    std::string m_Name;
    using Index = ObjectIndex<DataModel::DataAbs>;
    // Each registered record once, in registration order; a deque, so that the pointers a read
    // works on stay valid while tags are registered.
    std::deque<TagRecord> m_Records;
    // Every registered data object to its record in m_Records.
    Index m_Registry;
    DataList m_Requested;
    std::vector<TagRecord> m_Subscribed;
    std::vector<TagRecord> m_RegisteredCyclicWrites;
    std::vector<const TagRecord*> m_ReadScratch;
    // Per record, the last list read that took it: one pass drops the list's repeats.
    std::vector<uint32_t> m_Marks;
    uint32_t m_MarkRound = 0;
    CyclicList<TagRecord> m_CyclicRead{kc::Core::IO::CyclicRead};
    CyclicList<TagRecord> m_CyclicWrite{kc::Core::IO::CyclicWrite};
};

} // namespace kc::Scheduler
