// A communication record of the tests: the project's communication indexes and the manager
// numbers they were created as.
#pragma once

#include <tags/CommunicationRecord.h>

#include <manager/Manager.h>

#include <cstdint>
#include <map>

namespace Halyard::Test {

class ManagerNumbers final : public Tag::CommunicationRecordAbs
{
public:
    int GetManagerNumber(std::uint8_t index) const override
    {
        const auto found = numbers.find(index);
        return found == numbers.end() ? kc::detail::Manager::NoCommunication : found->second;
    }
    std::map<std::uint8_t, int> numbers;
};

} // namespace Halyard::Test
