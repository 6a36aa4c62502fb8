// The runner GUI's special functions in the runtime program: the registry that the run mode's
// special-function factory builds, seen through the runner's interface (the two parameters as
// texts) and installed for the screen controls and the project's scripts while it lives.
#pragma once

#include <runner/SpecialFunctionRegistry.h>
#include <sf/ControlFunctions.h>

#include <memory>

namespace SF {
class KeyboardHostAbs;
}

namespace Startup {
class RuntimeScriptHost;
}

namespace Tag::CS {
class ServiceAbs;
}

class ProgramSpecialFunctions final : public SpecialFunctionRegistryAbs
{
public:
    // Installs the registry in the controls' services, in the scripts' host (may be null: a
    // project without scripts) and for the PLC's function executions (controlStatus may be
    // null); the destructor withdraws it from all three again. The scripts' host and the
    // control/status service must outlive this object; the keyboard host that the registry's
    // functions were made with is kept as long as the registry.
    explicit ProgramSpecialFunctions(std::shared_ptr<SF::SpecialFunctions> registry,
                                     Startup::RuntimeScriptHost* scripts = nullptr,
                                     std::unique_ptr<SF::KeyboardHostAbs> keyboards = nullptr,
                                     Tag::CS::ServiceAbs* controlStatus = nullptr);
    ~ProgramSpecialFunctions() override;
    ProgramSpecialFunctions(const ProgramSpecialFunctions&) = delete;
    ProgramSpecialFunctions& operator=(const ProgramSpecialFunctions&) = delete;

    // A parameter text that is a decimal number (a tag id, a screen number) also gives the
    // parameter's number; any other text leaves it 0. The caller's low eight bits are its bits.
    bool Execute(uint32_t id, const std::string& param1, const std::string& param2, uint32_t caller,
                 uint16_t value) override;

    SF::SpecialFunctions& GetRegistry() const { return *m_Registry; }

private:
    // Before the registry: its functions hold it.
    std::unique_ptr<SF::KeyboardHostAbs> m_Keyboards;
    std::shared_ptr<SF::SpecialFunctions> m_Registry;
    SF::ControlFunctions m_Controls;
    Startup::RuntimeScriptHost* m_Scripts;
    Tag::CS::ServiceAbs* m_ControlStatus;
};
