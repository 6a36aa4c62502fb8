// Turns the control and status word areas of every communication into array tags of the
// registration plan, each registered only on its communication, and gives every word a tag id.
#pragma once

#include <plc/TagRegistrationPlan.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Tag::CS {
class ServiceAbs;
namespace detail {
class WordArea;
}
} // namespace Tag::CS

namespace Plc {

class CommunicationTable;

class ControlStatusTagCreator
{
public:
    // firstTagId: the project's tag count; the words take ids from there upward. Null service:
    // the runtime's.
    ControlStatusTagCreator(const CommunicationTable& table, std::uint32_t firstTagId,
                            Tag::CS::ServiceAbs* service = nullptr);
    virtual ~ControlStatusTagCreator() = default;

    // Nothing without valid status and control rows. Otherwise, for every communication with an
    // address on both rows: its areas, its status-word array and its control-word array. Ids go
    // in communication order, status words before control words. Exceptions of the service and
    // of the value pool pass.
    virtual void Create(TagRegistrationPlan& plan, std::vector<TagRegistration>& registrations);

private:
    void CreateForCommunication(std::uint8_t i, TagRegistrationPlan& plan,
                                std::vector<TagRegistration>& registrations);
    void AddWordArray(std::uint8_t i, std::uint32_t row, const Tag::CS::detail::WordArea& words,
                      std::uint32_t firstId, TagRegistrationPlan& plan,
                      std::vector<TagRegistration>& registrations);
    std::uint32_t StoreWordValues(const Tag::CS::detail::WordArea& words, std::uint32_t firstId);

    const CommunicationTable& m_Table;
    std::uint32_t m_FirstTagId;
    std::uint32_t m_NextId;
    Tag::CS::ServiceAbs* m_Service;
    std::uint32_t m_ControlRow;
    std::uint32_t m_StatusRow;
};

} // namespace Plc
