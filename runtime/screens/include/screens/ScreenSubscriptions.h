// The tag values that a screen's controls observe: announced to the tag layer while the screen is
// shown, their notifications held back while it is hidden. A passive screen (a report page)
// observes nothing: its values are read and handed to its controls once, when it is asked to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CGUIObject;

namespace Tag {
class UpdateObserver;
class Value;
} // namespace Tag

namespace Tiller::Utility {
class TaskQueueAbs;
}

namespace Tiller::Controls {

// Reads lists of values from the PLC communications; PlcAccess's synchronous priority read
// unless a test installs another.
class SubscribedValueReaderAbs
{
public:
    virtual ~SubscribedValueReaderAbs() = default;
    virtual uint8_t GetCommunicationCount() const = 0;
    // Reads the values that communication `index` serves; true when the read succeeded.
    virtual bool Read(uint8_t index, const std::vector<Tag::Value*>& values) = 0;

    static SubscribedValueReaderAbs& Instance();
    // Null restores the PlcAccess reader.
    static void Install(SubscribedValueReaderAbs* reader);
};

// Holds every value in restricted access (the data holder's hold flag) while it lives.
class ActivateRestrictedDataModelAccess
{
public:
    explicit ActivateRestrictedDataModelAccess(std::vector<Tag::Value*> values);
    ~ActivateRestrictedDataModelAccess();
    ActivateRestrictedDataModelAccess(const ActivateRestrictedDataModelAccess&) = delete;
    ActivateRestrictedDataModelAccess& operator=(const ActivateRestrictedDataModelAccess&) = delete;

private:
    std::vector<Tag::Value*> m_Values;
};

class Subscriptions
{
public:
    // owner: the screen's kit object, whose visibility decides whether it is hidden; parent: the
    // enclosing container's kit object or null. The queue runs the resumption after a show (the
    // process's task queue when none is given).
    Subscriptions(const CGUIObject* owner, const CGUIObject* parent, bool passive,
                  Tiller::Utility::TaskQueueAbs* queue = nullptr);
    ~Subscriptions();
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    bool IsPassive() const { return m_Passive; }
    bool IsSubscribed() const { return m_Subscribed; }
    // Not passive, and no container or a visible one.
    bool IsEnabled() const;
    bool IsHidden() const;

    void Add(Tag::Value* value, Tag::UpdateObserver* observer);
    void Remove(Tag::Value* value, Tag::UpdateObserver* observer);
    void SubscribeAll();
    void UnsubscribeAll();
    // Only inside a visible container; nothing otherwise.
    void DetachObservers();
    void ReattachObservers();
    // Takes every observer off its value without telling the usage registry, and forgets them.
    void DropObservers();
    // Stops at the first communication whose read fails.
    bool ReadSubscribedValues() const;
    // A passive screen's values, read once from the PLC communications on the calling thread (a
    // print job's worker), each communication once, under one bound as a screen change's reads:
    // a PLC that is down or silent leaves its values as they are held. False when a read failed.
    bool ReadPassiveValues() const;
    // GUI thread: every observer of the passive screen takes its value as it is now.
    void DeliverPassiveValues();
    std::shared_ptr<ActivateRestrictedDataModelAccess> GetRestrictedAccess() const;

    uint32_t GetUseCount(const Tag::Value* value) const;
    size_t GetRemoteCount() const;
    size_t GetLocalCount() const;

private:
    struct Entry
    {
        Tag::Value* value;
        Tag::UpdateObserver* observer;
        // Suspensions this object put on the observer and has not lifted yet.
        uint32_t suspended;
    };

    static void Suspend(Entry& entry);
    static void Resume(Entry& entry);
    std::vector<Tag::Value*> RemoteValues() const;
    void ResumeAll();

    const CGUIObject* m_Owner;
    const CGUIObject* m_Parent;
    Tiller::Utility::TaskQueueAbs* m_Queue;
    std::vector<Entry> m_Remote;
    std::vector<Entry> m_Local;
    // A passive screen's bindings: nothing observed, read and delivered when asked.
    std::vector<Entry> m_PassiveEntries;
    std::unordered_map<const Tag::Value*, uint32_t> m_UseCount;
    // Queued resumptions look at it before touching this object.
    std::shared_ptr<Subscriptions*> m_Token;
    const bool m_Passive;
    bool m_Subscribed = false;
};

} // namespace Tiller::Controls
