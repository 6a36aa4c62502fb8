// A web-server process's link to the daemon that records each forwarded call and answers with a
// set result, or stays silent (the real client's time-out: false).
#pragma once

#include <sf/Remote.h>

#include <optional>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeRpcClient final : public SF::RpcClient
{
public:
    struct Call
    {
        std::uint16_t id = 0;
        std::uint32_t first = 0;
        std::string firstText;
        std::uint32_t second = 0;
        std::string secondText;
        std::uint16_t value = 0;
        SF::Caller caller = SF::Caller::Screen;
    };

    // Empty: the daemon does not answer.
    std::optional<bool> answer;
    std::vector<Call> calls;

    bool Execute(std::uint16_t id, const SF::Param& first, const SF::Param& second,
                 std::uint16_t value, SF::Caller caller) override
    {
        calls.push_back({id, first.number, first.text, second.number, second.text, value, caller});
        return answer.value_or(false);
    }
};

} // namespace Halyard::Test
