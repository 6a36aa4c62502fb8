// Fakes of what the communication emulation stands on: the tag-id mapping with its shared flags,
// the tag exchange's values-ahead request, and a link object that records the calls and lets the
// test finish asynchronous ones.
#pragma once

#include <commemul/TagIds.h>

#include <commemul_h2h/IOAbs.h>
#include <datamodel/Data.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Test {

// Data objects with tag ids 1, 2, … in the order they were made; every tag is shared unless the
// test takes it out of `shared`.
class FakeTagIds final : public CommEmulH2H::TagIdsAbs
{
public:
    DataModel::DataAbs* Make(std::uint32_t id)
    {
        m_Data.push_back(std::make_unique<DataModel::Data<std::uint16_t>>());
        ids[m_Data.back().get()] = id;
        shared.insert(id);
        return m_Data.back().get();
    }
    // A data object that belongs to no value.
    DataModel::DataAbs* Stray()
    {
        m_Data.push_back(std::make_unique<DataModel::Data<std::uint16_t>>());
        return m_Data.back().get();
    }

    std::optional<std::uint32_t> GetTagId(const DataModel::DataAbs* data) const override
    {
        auto found = ids.find(data);
        return found == ids.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
    }
    DataModel::DataAbs* GetData(std::uint32_t id) const override
    {
        for (const auto& [data, tag] : ids) {
            if (tag == id) {
                return const_cast<DataModel::DataAbs*>(data);
            }
        }
        return nullptr;
    }
    bool IsShared(std::uint32_t id) const override { return shared.count(id) > 0; }

    std::map<const DataModel::DataAbs*, std::uint32_t> ids;
    std::set<std::uint32_t> shared;

private:
    std::vector<std::unique_ptr<DataModel::DataAbs>> m_Data;
};

class FakeValuesAhead final : public CommEmulH2H::ValuesAheadAbs
{
public:
    bool SendValuesSync(const std::vector<std::uint32_t>& tagIds) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back(tagIds);
        if (onSend) {
            onSend();
        }
        return result;
    }

    std::mutex mutex;
    std::vector<std::vector<std::uint32_t>> sent;
    std::function<void()> onSend;
    bool result = true;
};

// The daemon's communications as the emulation's daemon side reaches them: each call is recorded
// as "<operation> <index> <n>"; asynchronous completions are kept for the test to call.
class RecordingIO final : public CommEmulH2H::Rpc::IOAbs
{
public:
    bool PriorityReadSync(int index, const kc::Core::DataList& list) override
    {
        return Record("ReadSync", index, list.size());
    }
    bool PriorityWriteSync(int index, const kc::Core::DataList& list) override
    {
        return Record("WriteSync", index, list.size());
    }
    bool PriorityReadAsync(int index, const kc::Core::DataList& list,
                           const kc::Core::Completion& completion) override
    {
        return Keep("ReadAsync", index, list, completion);
    }
    bool PriorityWriteAsync(int index, const kc::Core::DataList& list,
                            const kc::Core::Completion& completion) override
    {
        return Keep("WriteAsync", index, list, completion);
    }
    bool Execute(int index, const kc::Core::Command::Abs& command) override
    {
        Record("Execute", index, 0);
        return onExecute ? onExecute(index, command) : result;
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<kc::Core::DataList> lists;
    std::vector<kc::Core::Completion> completions;
    std::function<bool(int, const kc::Core::Command::Abs&)> onExecute;
    bool result = true;

private:
    bool Record(const char* what, int index, std::size_t count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::string(what) + " " + std::to_string(index) + " " +
                        std::to_string(count));
        return result;
    }
    bool Keep(const char* what, int index, const kc::Core::DataList& list,
              const kc::Core::Completion& completion)
    {
        const bool started = Record(what, index, list.size());
        std::lock_guard<std::mutex> lock(mutex);
        lists.push_back(list);
        if (started) {
            completions.push_back(completion);
        }
        return started;
    }
};

} // namespace Halyard::Test
