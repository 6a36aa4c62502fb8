// The registry as the screen controls reach it through their installed services.
#pragma once

#include <sf/SpecialFunctions.h>

#include <controls/ControlServices.h>

#include <memory>

namespace SF {

class ControlFunctions final : public Controls::SpecialFunctionsAbs
{
public:
    explicit ControlFunctions(std::shared_ptr<SpecialFunctions> registry)
        : m_Registry(std::move(registry))
    {}

    bool Execute(std::uint16_t id, const Param& first, const Param& second, std::uint8_t caller,
                 std::uint16_t value) override
    {
        return m_Registry &&
               m_Registry->Execute(id, first, second, static_cast<Caller>(caller), value);
    }

private:
    std::shared_ptr<SpecialFunctions> m_Registry;
};

} // namespace SF
