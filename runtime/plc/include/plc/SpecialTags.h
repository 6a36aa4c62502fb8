// Decides per communication how the PLC date/time travels: as the driver's native 32-bit seconds
// special tag, or as 1, 2 or 4 ordinary PLC words registered as elements of the date/time tag.
#pragma once

#include <plc/PlcDateTime.h>
#include <plc/TagAddressBuilder.h>
#include <plc/TagRegistrationPlan.h>

#include <core/tag/SpecialTag.h>
#include <linkpatchbay/DateTimeCreatorRow.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Tag::CS {
class ServiceAbs;
}

namespace Plc {

class CommunicationTable;

// The driver's own date/time: a Data<unsigned int> of seconds at the date/time tag's address.
class DateTimeSpecialTag final : public kc::Core::Tag::Special::Base
{
public:
    DateTimeSpecialTag(DataModel::DataAbs* data, TagAddressBuilder::Address address)
        : Base(data), m_Address(std::move(address))
    {}
    bool Accept(kc::Core::Tag::Special::VisitorAbs& visitor) const override
    {
        return visitor.VisitOther(*this);
    }
    const TagAddressBuilder::Address& GetAddress() const { return m_Address; }

private:
    TagAddressBuilder::Address m_Address;
};

class SpecialTagsBuilder
{
public:
    static constexpr const char* UnsupportedText = "Date/Time creation error: ";

    // Null service: the runtime's.
    explicit SpecialTagsBuilder(const CommunicationTable& table,
                                Tag::CS::ServiceAbs* service = nullptr);

    // Bit i set for every communication whose date/time was not made; 0 without a valid
    // date/time tag row.
    std::uint8_t BuildAll(TagRegistrationPlan& plan, std::vector<TagRegistration>& registrations);
    bool BuildForCommunication(TagRegistrationPlan& plan,
                               std::vector<TagRegistration>& registrations, std::uint8_t i,
                               std::uint32_t row);

    // The communication's date/time slot; a communication without areas gets empty ones.
    std::unique_ptr<PlcDateTime::Value>& GetDateTimeSlot(std::uint8_t i);
    std::optional<KCJ::DateTimeCreatorRow> GetDateTimeCreatorRow(std::uint8_t i) const;
    TagAddressBuilder::Address GetDateTimeAddress(std::uint8_t i) const;
    bool TryNativeDateTime(std::unique_ptr<PlcDateTime::Value>& slot, std::uint8_t i);
    bool CreateWordDateTime(std::uint8_t i, std::unique_ptr<PlcDateTime::Value>& slot,
                            std::uint32_t row, TagRegistrationPlan& plan,
                            std::vector<TagRegistration>& registrations);
    // 1, 2 or 4 words; any other count posts "Date/Time creation error: <n> words not
    // supported." and leaves the slot as it was.
    bool CreateDateTimeTag(kc::Core::DataList& list, std::unique_ptr<PlcDateTime::Value>& slot,
                           std::uint32_t row);

private:
    const CommunicationTable& m_Table;
    Tag::CS::ServiceAbs* m_Service;
    std::uint32_t m_DateTimeRow;
    TagAddressBuilder m_Addresses;
};

} // namespace Plc
