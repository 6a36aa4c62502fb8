#include <plc/CommBuilder.h>
#include <plc/CommunicationTable.h>
#include <plc/SpecialTags.h>

#include <app/Runtime.h>

#include <tags/ControlStatusService.h>

#include <services/SystemMessages.h>

namespace Plc {

namespace {

// A date/time word is read, never written by the registration's own cycle.
constexpr std::uint8_t WordRegistrationFlags = 0x01;

} // namespace

SpecialTagsBuilder::SpecialTagsBuilder(const CommunicationTable& table,
                                       Tag::CS::ServiceAbs* service)
    : m_Table(table),
      m_Service(service != nullptr ? service : table.GetRuntime().GetControlStatusService()),
      m_DateTimeRow(table.GetDateTimeTagRow()), m_Addresses(table)
{}

std::uint8_t SpecialTagsBuilder::BuildAll(TagRegistrationPlan& plan,
                                          std::vector<TagRegistration>& registrations)
{
    if (!m_Table.IsValidTag(m_DateTimeRow) || m_Service == nullptr) {
        return 0;
    }
    std::uint8_t failed = 0;
    for (std::uint8_t i = 0; i < m_Table.GetNumCommunications(); ++i) {
        if (!BuildForCommunication(plan, registrations, i, m_DateTimeRow)) {
            failed = static_cast<std::uint8_t>(failed | (1u << i));
        }
    }
    return failed;
}

bool SpecialTagsBuilder::BuildForCommunication(TagRegistrationPlan& plan,
                                               std::vector<TagRegistration>& registrations,
                                               std::uint8_t i, std::uint32_t row)
{
    std::unique_ptr<PlcDateTime::Value>& slot = GetDateTimeSlot(i);
    const std::optional<KCJ::DateTimeCreatorRow> creatorRow = GetDateTimeCreatorRow(i);
    const std::int32_t elements = m_Table.GetTagRow(row).ElementCount();
    if (creatorRow && creatorRow->NativeDateTime != 0 &&
        (creatorRow->WordCount == 0 || creatorRow->WordCount == elements) &&
        TryNativeDateTime(slot, i)) {
        return true;
    }
    return CreateWordDateTime(i, slot, row, plan, registrations);
}

std::unique_ptr<PlcDateTime::Value>& SpecialTagsBuilder::GetDateTimeSlot(std::uint8_t i)
{
    try {
        return m_Service->GetPlcDateTime(i);
    } catch (const Tag::CS::Exception&) {
        m_Service->AddWordAreas(i, 0, 0, m_Table.GetCommunication(i));
        return m_Service->GetPlcDateTime(i);
    }
}

std::optional<KCJ::DateTimeCreatorRow>
SpecialTagsBuilder::GetDateTimeCreatorRow(std::uint8_t i) const
{
    try {
        return m_Table.GetBuilder().GetDateTimeCreator(i);
    } catch (const std::exception&) {
        // A type without a row has no native date/time.
        return std::nullopt;
    }
}

TagAddressBuilder::Address SpecialTagsBuilder::GetDateTimeAddress(std::uint8_t i) const
{
    const AddressRecord* record = m_Table.FindAddress(m_DateTimeRow, i);
    return record != nullptr ? m_Addresses.MakeAddress(*record, i) : nullptr;
}

bool SpecialTagsBuilder::TryNativeDateTime(std::unique_ptr<PlcDateTime::Value>& slot,
                                           std::uint8_t i)
{
    TagAddressBuilder::Address address = GetDateTimeAddress(i);
    if (!address) {
        return false;
    }
    auto seconds = std::make_unique<PlcDateTime::Seconds>();
    DateTimeSpecialTag tag(&seconds->GetData(), std::move(address));
    slot = std::move(seconds);
    if (m_Table.GetCommunication(i).RegisterTag(tag)) {
        return true;
    }
    slot = std::make_unique<PlcDateTime::None>();
    return false;
}

bool SpecialTagsBuilder::CreateWordDateTime(std::uint8_t i,
                                            std::unique_ptr<PlcDateTime::Value>& slot,
                                            std::uint32_t row, TagRegistrationPlan& plan,
                                            std::vector<TagRegistration>& registrations)
{
    kc::Core::DataList words;
    if (!CreateDateTimeTag(words, slot, row)) {
        return false;
    }
    const TagRow& tagRow = m_Table.GetTagRow(row);
    ArrayPlanEntry array;
    array.row = row;
    array.communicationMask = static_cast<std::uint8_t>(1u << i);
    for (std::size_t k = 0; k < words.size(); ++k) {
        TagRegistration registration;
        registration.flags = WordRegistrationFlags;
        registration.row = row;
        registration.element = static_cast<std::int32_t>(k);
        registration.data = words[k];
        PlanRecord record;
        record.sequence = static_cast<std::uint32_t>(registrations.size());
        record.registration = registration;
        record.startupFlags =
            static_cast<std::uint8_t>(StartupFlag::Always | (tagRow.Flag(0) ? 0x01 : 0x00));
        record.firstCommunication = i;
        registrations.push_back(registration);
        array.records.push_back(record);
    }
    plan.Arrays().emplace(row, std::move(array));
    return true;
}

bool SpecialTagsBuilder::CreateDateTimeTag(kc::Core::DataList& list,
                                           std::unique_ptr<PlcDateTime::Value>& slot,
                                           std::uint32_t row)
{
    const unsigned n = m_Table.GetTagRow(row).ElementCount();
    std::unique_ptr<PlcDateTime::Value> value;
    switch (n) {
    case 1:
        value = std::make_unique<PlcDateTime::TimeWord>();
        break;
    case 2:
        value = std::make_unique<PlcDateTime::TimeAndDateWords>();
        break;
    case 4:
        value = std::make_unique<PlcDateTime::FourWords>();
        break;
    default:
        SystemMessage::PostError(std::string(UnsupportedText) + std::to_string(n) +
                                 " words not supported.");
        return false;
    }
    slot = std::move(value);
    const kc::Core::DataList& words = slot->GetDataList();
    list.insert(list.end(), words.begin(), words.end());
    return true;
}

} // namespace Plc
