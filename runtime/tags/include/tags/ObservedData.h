// The tag model's data object: the communication stack's data object with observers and a hold
// flag.
#pragma once

#include <tags/DataObserverAbs.h>
#include <tags/OwnedPtr.h>

#include <datamodel/Data.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace Tag {

template <typename T> class ObservedData final : public DataModel::Data<T>
{
public:
    using Base = DataModel::Data<T>;

    ObservedData() = default;
    explicit ObservedData(const T& value) : Base(value) {}
    ~ObservedData() override = default;

    // False when the content equals the held one; otherwise stores it and calls every observer
    // while the lock is held.
    bool Store(const T& value) { return StoreAndNotify(value, true); }
    // Store without telling the communication stack: the tag's own observers see the change, the
    // stack does not turn it into a write to the peer that owns the value.
    bool StoreLocally(const T& value) { return StoreAndNotify(value, false); }

    // Whoever changed the content tells both observer sets, a driver that stored a received
    // value included: first the tag model's, then the communication stack's (a driver turns a
    // change made on another thread into an implicit write).
    void NotifyChanged() override
    {
        std::lock_guard guard(this->GetLock());
        NotifyOwnObservers();
        Base::NotifyChanged();
    }

    void AddObserver(OwnedPtr<DataObserverAbs> observer)
    {
        std::lock_guard guard(this->GetLock());
        m_Observers.push_back(std::move(observer));
    }
    void RemoveObserver(DataObserverAbs* observer)
    {
        std::vector<OwnedPtr<DataObserverAbs>> removed;
        {
            std::lock_guard guard(this->GetLock());
            auto it = std::stable_partition(
                m_Observers.begin(), m_Observers.end(),
                [observer](const auto& entry) { return entry.Get() != observer; });
            std::move(it, m_Observers.end(), std::back_inserter(removed));
            m_Observers.erase(it, m_Observers.end());
        }
    }
    std::size_t GetObserverCount() const
    {
        std::lock_guard guard(this->GetLock());
        return m_Observers.size();
    }
    void SuspendRefresh()
    {
        std::lock_guard guard(this->GetLock());
        for (auto& observer : m_Observers)
            observer->SuspendRefresh(this);
    }
    void ResumeRefresh()
    {
        std::lock_guard guard(this->GetLock());
        for (auto& observer : m_Observers)
            observer->ResumeRefresh(this);
    }

    // True when the flag changed.
    bool SetHold(bool on) { return m_Hold.exchange(on) != on; }
    bool IsHeld() const { return m_Hold.load(); }

private:
    bool StoreAndNotify(const T& value, bool peers)
    {
        std::lock_guard guard(this->GetLock());
        if (DataModel::detail::SameContent(this->Value(), value))
            return false;
        this->Value() = value;
        if (peers)
            NotifyChanged();
        else
            NotifyOwnObservers();
        return true;
    }
    void NotifyOwnObservers()
    {
        for (std::size_t i = 0; i < m_Observers.size(); ++i)
            m_Observers[i]->Update(this);
    }

    std::vector<OwnedPtr<DataObserverAbs>> m_Observers;
    std::atomic<bool> m_Hold{false};
};

} // namespace Tag
