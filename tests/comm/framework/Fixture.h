// Shared pieces of the framework tests: the scheduler over the fake client, tag records made
// from data objects, and an observer that collects the published errors.
#pragma once

#include "FakeClient.h"

#include <core/scheduler/Sequential.h>
#include <core/tag/RegistrationBlocks.h>

#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <error/Proxy.h>

#include <datamodel/Data.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Halyard::Test {

using Scheduler = kc::Scheduler::Sequential<FakePolicies>;
using Record = Scheduler::TagRecord;
using ValueList = Scheduler::ValueList;
using Word = DataModel::Data<unsigned short>;

// A tag of one data object at its own address: its value list holds the proxy at offset 0.
inline Record Leaf(DataModel::DataAbs* data, uint16_t word, uint32_t ioMode, uint16_t cycleRate = 0,
                   FakeAddress::Area area = FakeAddress::HoldingRegister)
{
    FakeAddress address;
    address.area = area;
    address.word = word;
    return Record(cycleRate, ioMode, std::make_shared<const FakeAddress>(address),
                  std::make_shared<ValueList>(data));
}

// The block record of one leaf, as the communication registers it.
inline Scheduler::Container Block(const Record& leaf)
{
    Scheduler::Container tags{leaf};
    kc::Core::Blocks::MergeIntoBlocks(tags);
    return tags;
}

// Collects the texts of the published messages, from any thread.
class ErrorCollector : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        std::lock_guard lock(m_Mutex);
        m_Texts.push_back(message ? message->GetMessageW() : std::string());
    }
    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Texts;
    }
    std::size_t Count(const std::string& text) const
    {
        std::size_t count = 0;
        for (const auto& t : Texts()) {
            count += t.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    void Clear()
    {
        std::lock_guard lock(m_Mutex);
        m_Texts.clear();
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Texts;
};

// Registers a collector with the process's error manager for the lifetime of the guard.
class ScopedErrorCollector
{
public:
    ScopedErrorCollector() : m_Collector(std::make_shared<ErrorCollector>())
    {
        kc::Error::Manager::Instance().RegisterObserver(m_Collector);
    }
    ~ScopedErrorCollector() { kc::Error::Manager::Instance().UnregisterObserver(m_Collector); }
    ErrorCollector& operator*() const { return *m_Collector; }
    ErrorCollector* operator->() const { return m_Collector.get(); }

private:
    std::shared_ptr<ErrorCollector> m_Collector;
};

} // namespace Halyard::Test
