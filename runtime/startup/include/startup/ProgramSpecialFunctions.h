// The runner GUI's special functions in the runtime program: the registry that the run mode's
// special-function factory builds, seen through the runner's interface (the two parameters as
// texts) and installed for the screen controls while it lives.
#pragma once

#include <runner/SpecialFunctionRegistry.h>
#include <sf/ControlFunctions.h>

#include <memory>

class ProgramSpecialFunctions final : public SpecialFunctionRegistryAbs
{
public:
    // Installs the registry in the controls' services; the destructor withdraws it again.
    explicit ProgramSpecialFunctions(std::shared_ptr<SF::SpecialFunctions> registry);
    ~ProgramSpecialFunctions() override;
    ProgramSpecialFunctions(const ProgramSpecialFunctions&) = delete;
    ProgramSpecialFunctions& operator=(const ProgramSpecialFunctions&) = delete;

    // A parameter text that is a decimal number (a tag id, a screen number) also gives the
    // parameter's number; any other text leaves it 0. The caller's low eight bits are its bits.
    bool Execute(uint32_t id, const std::string& param1, const std::string& param2, uint32_t caller,
                 uint16_t value) override;

    SF::SpecialFunctions& GetRegistry() const { return *m_Registry; }

private:
    std::shared_ptr<SF::SpecialFunctions> m_Registry;
    SF::ControlFunctions m_Controls;
};
