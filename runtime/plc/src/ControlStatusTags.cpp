#include <plc/CommunicationTable.h>
#include <plc/ControlStatusAreas.h>
#include <plc/ControlStatusTags.h>

#include <app/Runtime.h>

#include <tags/ValueManager.h>

namespace Plc {

namespace {

// The registration record of a word: defaults, except flag bits 0 and 2.
constexpr std::uint8_t WordRegistrationFlags = 0x05;
// Bit 3 on a control word: the binder announces it as used, so that the communication polls the
// PLC's requests for as long as the project runs (no screen shows these words).
constexpr std::uint8_t PolledWordFlag = 0x08;
// Bits 2 and 3 of a word's plan record; bit 0 comes from the row, the slave-sync bit stays clear.
constexpr std::uint8_t WordStartupFlags = 0x0C;

} // namespace

ControlStatusTagCreator::ControlStatusTagCreator(const CommunicationTable& table,
                                                 std::uint32_t firstTagId,
                                                 Tag::CS::ServiceAbs* service)
    : m_Table(table), m_FirstTagId(firstTagId), m_NextId(firstTagId),
      m_Service(service != nullptr ? service : table.GetRuntime().GetControlStatusService()),
      m_ControlRow(table.GetControlWordsTagRow()), m_StatusRow(table.GetStatusWordsTagRow())
{}

void ControlStatusTagCreator::Create(TagRegistrationPlan& plan,
                                     std::vector<TagRegistration>& registrations)
{
    if (!m_Table.IsValidTag(m_StatusRow) || !m_Table.IsValidTag(m_ControlRow) ||
        m_Service == nullptr) {
        return;
    }
    const std::uint32_t words = std::uint32_t{m_Table.GetTagRow(m_StatusRow).ElementCount()} +
                                m_Table.GetTagRow(m_ControlRow).ElementCount();
    Tag::ValueManager::Instance()->AddBucket(m_FirstTagId, m_Table.GetNumCommunications() * words);
    m_NextId = m_FirstTagId;
    for (std::uint8_t i = 0; i < m_Table.GetNumCommunications(); ++i) {
        CreateForCommunication(i, plan, registrations);
    }
}

void ControlStatusTagCreator::CreateForCommunication(std::uint8_t i, TagRegistrationPlan& plan,
                                                     std::vector<TagRegistration>& registrations)
{
    const TagRow& statusRow = m_Table.GetTagRow(m_StatusRow);
    const TagRow& controlRow = m_Table.GetTagRow(m_ControlRow);
    if (!m_Table.IsValidAddress(statusRow.AddressIndex(i)) ||
        !m_Table.IsValidAddress(controlRow.AddressIndex(i))) {
        return;
    }
    m_Service->AddWordAreas(i, statusRow.ElementCount(), controlRow.ElementCount(),
                            m_Table.GetCommunication(i));
    Tag::CS::Control& control = m_Service->GetControl(i);
    const Tag::CS::Status& status = m_Service->GetStatus(i);
    control.SetLifeTimeCycle(m_Table.GetLifeTimeCycle(i));
    AddWordArray(i, m_StatusRow, status, m_NextId, plan, registrations);
    m_NextId = StoreWordValues(status, m_NextId);
    AddWordArray(i, m_ControlRow, control, m_NextId, plan, registrations);
    m_NextId = StoreWordValues(control, m_NextId);
}

void ControlStatusTagCreator::AddWordArray(std::uint8_t i, std::uint32_t row,
                                           const Tag::CS::detail::WordArea& words,
                                           std::uint32_t firstId, TagRegistrationPlan& plan,
                                           std::vector<TagRegistration>& registrations)
{
    const TagRow& tagRow = m_Table.GetTagRow(row);
    ArrayPlanEntry array;
    array.row = row;
    array.communicationMask = static_cast<std::uint8_t>(1u << i);
    array.records.reserve(tagRow.ElementCount());
    for (unsigned k = 0; k < words.GetWordCount(); ++k) {
        Tag::CS::WordTag& word = words.GetWord(k);
        TagRegistration registration;
        registration.flags =
            WordRegistrationFlags | (row == m_ControlRow ? PolledWordFlag : std::uint8_t{0});
        registration.row = row;
        registration.element = static_cast<std::int32_t>(k);
        registration.value = &word;
        registration.data = word.GetData();
        registrations.push_back(registration);

        PlanRecord record;
        record.sequence = firstId + k;
        record.registration = registration;
        record.startupFlags =
            static_cast<std::uint8_t>(WordStartupFlags | (tagRow.Flag(0) ? 0x01 : 0x00));
        record.firstCommunication = i;
        array.records.push_back(record);

        word.SetDefinition(registration.field6, registration.field16,
                           (registration.flags & 0x01) != 0, (registration.flags & 0x02) != 0,
                           (registration.flags & 0x04) != 0);
    }
    plan.Arrays().emplace(row, std::move(array));
}

std::uint32_t ControlStatusTagCreator::StoreWordValues(const Tag::CS::detail::WordArea& words,
                                                       std::uint32_t firstId)
{
    Tag::ValueManager& pool = *Tag::ValueManager::Instance();
    for (unsigned k = 0; k < words.GetWordCount(); ++k) {
        std::shared_ptr<Tag::CS::WordTag> word = words.GetSharedWord(k);
        // The areas and the pool share the word: it lives until the later of the two goes.
        pool.SetValue(firstId + k, Tag::Value::OwnedPtr::Borrow(word.get()));
        pool.Adopt(std::make_unique<std::shared_ptr<Tag::CS::WordTag>>(std::move(word)));
    }
    return firstId + words.GetWordCount();
}

} // namespace Plc
