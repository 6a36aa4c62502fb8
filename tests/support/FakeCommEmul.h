// Fakes of what the communication emulation stands on: the tag-id mapping with its shared flags
// and the tag exchange's values-ahead request.
#pragma once

#include <support/RecordingLinkIO.h>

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
    // A data object of the test's under the id.
    void Add(DataModel::DataAbs* data, std::uint32_t id)
    {
        ids[data] = id;
        shared.insert(id);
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
    // Records the tag ids of the data objects.
    explicit FakeValuesAhead(std::shared_ptr<FakeTagIds> ids) : m_Ids(std::move(ids)) {}

    bool SendValuesSync(const std::vector<DataModel::DataAbs*>& data) override
    {
        std::vector<std::uint32_t> tagIds;
        for (const DataModel::DataAbs* object : data) {
            tagIds.push_back(m_Ids->GetTagId(object).value_or(0xFFFFFFFF));
        }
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

private:
    std::shared_ptr<FakeTagIds> m_Ids;
};

} // namespace Halyard::Test
