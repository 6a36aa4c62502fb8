#include <startup/ProgramSpecialFunctions.h>

#include <startup/RuntimeScriptHost.h>

#include <controls/KeyboardHost.h>
#include <plc/ControlStatusServices.h>

#include <services/LogSetup.h>

#include <charconv>
#include <limits>

namespace {

SF::Param ParamOf(const std::string& text)
{
    SF::Param param;
    param.text = text;
    uint32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, number);
    if (!text.empty() && error == std::errc() && last == end)
        param.number = number;
    return param;
}

} // namespace

ProgramSpecialFunctions::ProgramSpecialFunctions(std::shared_ptr<SF::SpecialFunctions> registry,
                                                 Startup::RuntimeScriptHost* scripts,
                                                 std::unique_ptr<SF::KeyboardHostAbs> keyboards,
                                                 Tag::CS::ServiceAbs* controlStatus)
    : m_Keyboards(std::move(keyboards)), m_Registry(std::move(registry)), m_Controls(m_Registry),
      m_Scripts(scripts), m_ControlStatus(controlStatus)
{
    Controls::Services services = Controls::GetServices();
    services.specialFunctions = &m_Controls;
    Controls::SetServices(services);
    if (m_Scripts != nullptr)
        m_Scripts->SetSpecialFunctions(m_Registry);
    if (auto* service = dynamic_cast<Tag::CS::ServiceHalyard*>(m_ControlStatus))
        service->SetFunctions(m_Registry);
}

ProgramSpecialFunctions::~ProgramSpecialFunctions()
{
    Controls::Services services = Controls::GetServices();
    if (services.specialFunctions == &m_Controls) {
        services.specialFunctions = nullptr;
        Controls::SetServices(services);
    }
    // The functions hold the root visualization, which goes with the runner GUI; the scripts'
    // host outlives both.
    if (m_Scripts != nullptr)
        m_Scripts->SetSpecialFunctions(nullptr);
    if (auto* service = dynamic_cast<Tag::CS::ServiceHalyard*>(m_ControlStatus))
        service->SetFunctions(nullptr);
}

bool ProgramSpecialFunctions::Execute(uint32_t id, const std::string& param1,
                                      const std::string& param2, uint32_t caller, uint16_t value)
{
    // Function ids are 16-bit: a wider one names no function.
    if (id > std::numeric_limits<uint16_t>::max()) {
        HALYARD_LOG(kc::Logger::Log::Warning, "RunnerGUIImpl")
            << "special function " << id << " (caller " << caller << ") is not registered"
            << std::endl;
        return false;
    }
    return m_Controls.Execute(static_cast<uint16_t>(id), ParamOf(param1), ParamOf(param2),
                              static_cast<uint8_t>(caller & 0xFFu), value);
}
