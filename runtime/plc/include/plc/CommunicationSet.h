// What exists per configured communication of a load: its creator, its proxy and the manager
// number it got, and the record through which the rest of the runtime reaches it.
#pragma once

#include <plc/TagRow.h>

#include <tags/CommunicationRecord.h>

#include <linkpatchbay/CreatorAbs.h>
#include <manager/CommunicationProxy.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Runtime;

namespace Plc {

class CommBuilderAbs;

// Communication index -> manager number and proxy, as the creation recorded them. The two numbers
// part as soon as one creation fails, so nothing reaches a communication another way.
class CreatedCommunications final : public Tag::CommunicationRecordAbs
{
public:
    explicit CreatedCommunications(std::uint8_t count) : m_Entries(count) {}

    void Record(std::uint8_t index, int managerNumber, kc::CommunicationProxy proxy);
    int GetManagerNumber(std::uint8_t index) const override;
    // The proxy kept at creation: the manager's numbering moves when one is closed.
    kc::CommunicationProxy GetCommunication(std::uint8_t index) const override;

private:
    struct Entry
    {
        int number = -1;
        kc::CommunicationProxy proxy;
    };
    std::vector<Entry> m_Entries;
};

class CommunicationSet
{
public:
    CommunicationSet(Runtime& runtime, CommBuilderAbs& builder, std::uint8_t count);

    Runtime& GetRuntime() const { return m_Runtime; }
    CommBuilderAbs& GetBuilder() const { return m_Builder; }
    std::uint8_t GetCount() const { return m_Count; }

    // Range-tested: an index not below the count throws std::out_of_range.
    kc::CommunicationProxy GetCommunication(std::uint8_t index) const;
    const std::shared_ptr<KCJ::CreatorAbs>& GetCreator(std::uint8_t index) const;
    // The creator's addressing form; a communication without a creator counts as numeric.
    bool UsesNumericAddresses(std::uint8_t index) const;
    const std::string& GetProjectString(std::uint32_t id) const;

    // Written once per index by the creation.
    void SetCreator(std::uint32_t index, std::shared_ptr<KCJ::CreatorAbs> creator);
    void SetCommunication(std::uint32_t index, int managerNumber, kc::CommunicationProxy proxy);

    // Shared with PlcAccess, which reaches the communications through it.
    std::shared_ptr<const Tag::CommunicationRecordAbs> GetRecord() const { return m_Record; }

private:
    Runtime& m_Runtime;
    CommBuilderAbs& m_Builder;
    std::uint8_t m_Count;
    std::vector<std::shared_ptr<KCJ::CreatorAbs>> m_Creators;
    std::vector<kc::CommunicationProxy> m_Proxies;
    std::shared_ptr<CreatedCommunications> m_Record;
};

} // namespace Plc
