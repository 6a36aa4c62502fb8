/*
 * Connects tag values to the observers of a screen's controls and decides when updates get
 * through. Add attaches an observer at once but suspends it while the screen is hidden;
 * SubscribeAll registers tag usage and posts a task that resumes the observers, and UnsubscribeAll
 * suspends them again. Entries are split by the value's Internal flag into local and remote ones,
 * and only remote ones count as tag usage or are read from a communication. A passive instance
 * attaches nothing and merely collects pairs for ReadPassiveValues and DeliverPassiveValues.
 */
#include <screens/ScreenSubscriptions.h>

#include <services/TaskQueue.h>
#include <tags/ObservedData.h>
#include <tags/PlcAccess.h>
#include <tags/TagUsageRegistry.h>
#include <tags/UpdateObserver.h>
#include <tags/Value.h>

#include <datamodel/Duration.h>
#include <datamodel/String.h>

#include <kit/GUIObject.h>

#include <algorithm>

namespace Tiller::Controls {

namespace {

// GetData yields an untyped base, so the real type is found by trying a cast for each listed type.
// A value type missing from AnyObserved would silently get no observer and no hold.
template <class... Types> struct ObservedTypes
{
    // Calls action with the typed data holder of the value; false for a value without one.
    template <class Action> static bool Apply(Tag::Value* value, Action&& action)
    {
        DataModel::DataAbs* data = value->GetData();
        // The fold over || stops at the first type that fits, so the action runs at most once.
        return (TryOne<Types>(data, action) || ...);
    }

private:
    template <class T, class Action> static bool TryOne(DataModel::DataAbs* data, Action& action)
    {
        auto* observed = dynamic_cast<Tag::ObservedData<T>*>(data);
        if (observed != nullptr)
            action(*observed);
        return observed != nullptr;
    }
};

using AnyObserved = ObservedTypes<bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                                  std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float,
                                  double, DataModel::String, DataModel::Duration>;

void AttachObserver(Tag::Value* value, Tag::UpdateObserver* observer)
{
    AnyObserved::Apply(value, [observer](auto& observed) {
        observed.AddObserver(Tag::OwnedPtr<Tag::DataObserverAbs>::Borrow(observer));
    });
}

void DetachObserver(Tag::Value* value, Tag::UpdateObserver* observer)
{
    AnyObserved::Apply(value, [observer](auto& observed) { observed.RemoveObserver(observer); });
}

bool IsLocal(const Tag::Value* value)
{
    return value->HasFlag(Tag::Value::Internal);
}

class PlcAccessReader final : public SubscribedValueReaderAbs
{
public:
    uint8_t GetCommunicationCount() const override
    {
        return Tag::PlcAccess::Instance().GetNumberOfCommunications();
    }
    bool Read(uint8_t index, const std::vector<Tag::Value*>& values) override
    {
        kc::Core::DataList list;
        for (Tag::Value* value : values) {
            // A value belongs to communication n when bit n of its mask is set: a mask of 5 is
            // read for indexes 0 and 2.
            if ((value->GetCommunicationMask() & (1u << index)) != 0)
                list.push_back(value->GetData());
        }
        return Tag::PlcAccess::Instance().PriorityReadSync(index, list);
    }
};

SubscribedValueReaderAbs* g_Reader = nullptr;

} // namespace

SubscribedValueReaderAbs& SubscribedValueReaderAbs::Instance()
{
    static PlcAccessReader plcAccess;
    // An installed reader takes precedence; installing null brings the built-in one back.
    return g_Reader != nullptr ? *g_Reader : plcAccess;
}

void SubscribedValueReaderAbs::Install(SubscribedValueReaderAbs* reader)
{
    g_Reader = reader;
}

// The values are held from construction to destruction. They must outlive this object, because the
// destructor goes through the same list to release them.
ActivateRestrictedDataModelAccess::ActivateRestrictedDataModelAccess(
    std::vector<Tag::Value*> values)
    : m_Values(std::move(values))
{
    for (Tag::Value* value : m_Values)
        AnyObserved::Apply(value, [](auto& observed) { observed.SetHold(true); });
}

ActivateRestrictedDataModelAccess::~ActivateRestrictedDataModelAccess()
{
    for (Tag::Value* value : m_Values)
        AnyObserved::Apply(value, [](auto& observed) { observed.SetHold(false); });
}

// m_Token is a shared cell that points back to this object. Queued tasks keep it weakly and the
// destructor nulls it, so a task that runs late finds no object instead of a dangling pointer.
Subscriptions::Subscriptions(const CGUIObject* owner, const CGUIObject* parent, bool passive,
                             Tiller::Utility::TaskQueueAbs* queue)
    : m_Owner(owner), m_Parent(parent), m_Queue(queue),
      m_Token(std::make_shared<Subscriptions*>(this)), m_Passive(passive)
{}

Subscriptions::~Subscriptions()
{
    *m_Token = nullptr;
    if (m_Subscribed)
        UnsubscribeAll();
}

bool Subscriptions::IsEnabled() const
{
    // The owner's own visibility is left out, unlike in IsHidden; otherwise a screen that starts
    // invisible could never be activated.
    return !m_Passive && (m_Parent == nullptr || !m_Parent->IsInvisible());
}

bool Subscriptions::IsHidden() const
{
    return (m_Owner != nullptr && m_Owner->IsInvisible()) ||
           (m_Parent != nullptr && m_Parent->IsInvisible());
}

// Suspensions are counted per entry, so that each BeginBatch is matched by one EndBatch: an entry
// suspended twice needs two calls of Resume. A Resume too many does nothing.
void Subscriptions::Suspend(Entry& entry)
{
    entry.observer->BeginBatch();
    ++entry.suspended;
}

void Subscriptions::Resume(Entry& entry)
{
    if (entry.suspended == 0)
        return;
    --entry.suspended;
    entry.observer->EndBatch();
}

void Subscriptions::Add(Tag::Value* value, Tag::UpdateObserver* observer)
{
    if (value == nullptr || observer == nullptr)
        return;
    if (m_Passive) {
        m_PassiveEntries.push_back(Entry{value, observer, 0});
        return;
    }
    AttachObserver(value, observer);
    Entry entry{value, observer, 0};
    // An observer added while hidden stays held back until the task posted by SubscribeAll resumes
    // it.
    if (IsHidden())
        Suspend(entry);
    // The count goes up per subscription, not per value: two observers on one value make 2.
    ++m_UseCount[value];
    (IsLocal(value) ? m_Local : m_Remote).push_back(entry);
}

void Subscriptions::Remove(Tag::Value* value, Tag::UpdateObserver* observer)
{
    if (value == nullptr)
        return;
    if (m_Passive) {
        // A switched binding's observer must not be handed a value it no longer shows.
        const auto found =
            std::find_if(m_PassiveEntries.begin(), m_PassiveEntries.end(), [&](const Entry& entry) {
                return entry.value == value && entry.observer == observer;
            });
        if (found != m_PassiveEntries.end())
            m_PassiveEntries.erase(found);
        return;
    }
    // The list is chosen by the flag just as in Add, so a value must keep its flag while
    // subscribed or its entry would not be found.
    std::vector<Entry>& entries = IsLocal(value) ? m_Local : m_Remote;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.value == value && entry.observer == observer;
    });
    // An unknown pair changes nothing, not even the use count.
    if (found == entries.end())
        return;
    DetachObserver(value, observer);
    // The observer may go on living (a switched binding): it must not stay held back.
    Entry entry = *found;
    entries.erase(found);
    while (entry.suspended != 0)
        Resume(entry);
    const auto count = m_UseCount.find(value);
    if (count != m_UseCount.end() && --count->second == 0)
        m_UseCount.erase(count);
}

void Subscriptions::SubscribeAll()
{
    for (const Entry& entry : m_Remote) {
        if (!IsLocal(entry.value))
            Tag::TagUsageRegistry::Instance().Add(entry.value);
    }
    m_Subscribed = true;
    Tiller::Utility::TaskQueueAbs& queue =
        m_Queue != nullptr ? *m_Queue : Tiller::Utility::TaskQueue::Instance();
    // The count keeps late tasks harmless. An entry added while hidden stands at 1; if
    // UnsubscribeAll follows before this task runs it stands at 2, and the task lowers it to 1, so
    // the observer remains suspended.
    queue.Post([token = std::weak_ptr<Subscriptions*>(m_Token)] {
        const auto alive = token.lock();
        if (alive && *alive != nullptr)
            (*alive)->ResumeAll();
    });
}

void Subscriptions::ResumeAll()
{
    for (Entry& entry : m_Remote)
        Resume(entry);
    for (Entry& entry : m_Local)
        Resume(entry);
}

// The observers stay attached and are merely held back; DropObservers is what detaches them.
void Subscriptions::UnsubscribeAll()
{
    for (Entry& entry : m_Remote) {
        Suspend(entry);
        if (!IsLocal(entry.value))
            Tag::TagUsageRegistry::Instance().Remove(entry.value);
    }
    for (Entry& entry : m_Local)
        Suspend(entry);
    m_Subscribed = false;
}

// Only remote observers are taken off, and the entries stay listed so that ReattachObservers can
// put the same ones back. Both methods test the container in the same way, so its visibility must
// not change between the two calls, or attachments and tag usage fall out of step.
void Subscriptions::DetachObservers()
{
    if (m_Passive || m_Parent == nullptr || m_Parent->IsInvisible())
        return;
    for (const Entry& entry : m_Remote) {
        DetachObserver(entry.value, entry.observer);
        Tag::TagUsageRegistry::Instance().Remove(entry.value);
    }
}

void Subscriptions::ReattachObservers()
{
    if (m_Passive || m_Parent == nullptr || m_Parent->IsInvisible())
        return;
    for (const Entry& entry : m_Remote) {
        AttachObserver(entry.value, entry.observer);
        Tag::TagUsageRegistry::Instance().Add(entry.value);
    }
}

// Tag usage is not given back here. UnsubscribeAll does that and needs the lists, so it has to run
// first.
void Subscriptions::DropObservers()
{
    for (const auto* entries : {&m_Remote, &m_Local}) {
        for (const Entry& entry : *entries)
            DetachObserver(entry.value, entry.observer);
    }
    m_Remote.clear();
    m_Local.clear();
    m_PassiveEntries.clear();
    m_UseCount.clear();
}

std::vector<Tag::Value*> Subscriptions::RemoteValues() const
{
    std::vector<Tag::Value*> values;
    values.reserve(m_Remote.size());
    for (const Entry& entry : m_Remote) {
        // Three controls showing one value lead to a single read, and the hold is set once per
        // value.
        if (std::find(values.begin(), values.end(), entry.value) == values.end())
            values.push_back(entry.value);
    }
    return values;
}

// Every communication is read, also after one failed: a PLC that is down must not keep the
// values of the others off the screen. The reads share one bound on the GUI thread.
bool Subscriptions::ReadSubscribedValues() const
{
    const std::vector<Tag::Value*> values = RemoteValues();
    const Tag::PlcAccess::ReadBudget budget;
    SubscribedValueReaderAbs& reader = SubscribedValueReaderAbs::Instance();
    bool result = true;
    for (uint8_t n = 0; n < reader.GetCommunicationCount(); ++n) {
        // Read stands to the left of &&, so it is called even when result is already false; the
        // other way round, one failure would skip the remaining communications.
        result = reader.Read(n, values) && result;
    }
    return result;
}

bool Subscriptions::ReadPassiveValues() const
{
    std::vector<Tag::Value*> values;
    for (const Entry& entry : m_PassiveEntries) {
        // Local values need no read, yet they stay among the entries and are delivered with the
        // others.
        if (!IsLocal(entry.value) &&
            std::find(values.begin(), values.end(), entry.value) == values.end())
            values.push_back(entry.value);
    }
    // Having nothing to read counts as success and spares the calls to the reader.
    if (values.empty())
        return true;
    const Tag::PlcAccess::BoundedReads bounded;
    const Tag::PlcAccess::ReadBudget budget;
    SubscribedValueReaderAbs& reader = SubscribedValueReaderAbs::Instance();
    bool result = true;
    for (uint8_t n = 0; n < reader.GetCommunicationCount(); ++n)
        result = reader.Read(n, values) && result;
    return result;
}

void Subscriptions::DeliverPassiveValues()
{
    // A copy: a control may switch its binding as it takes its value.
    const std::vector<Entry> entries = m_PassiveEntries;
    for (const Entry& entry : entries)
        entry.observer->OnUpdate(entry.value->GetData());
}

std::shared_ptr<ActivateRestrictedDataModelAccess> Subscriptions::GetRestrictedAccess() const
{
    // The hold lasts until the last shared pointer to this object is gone.
    return std::make_shared<ActivateRestrictedDataModelAccess>(RemoteValues());
}

uint32_t Subscriptions::GetUseCount(const Tag::Value* value) const
{
    // A value without subscriptions gives 0, and so does one known only from passive entries,
    // which are not counted.
    const auto found = m_UseCount.find(value);
    return found == m_UseCount.end() ? 0 : found->second;
}

size_t Subscriptions::GetRemoteCount() const
{
    return m_Remote.size();
}

size_t Subscriptions::GetLocalCount() const
{
    return m_Local.size();
}

} // namespace Tiller::Controls
