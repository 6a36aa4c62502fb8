#include <sf/ScriptFunctions.h>

#include <app/Runtime.h>
#include <scripts/ScriptsAbs.h>

#include <services/SystemMessages.h>
#include <util/StopWatch.h>

#include <logger/Logger.h>
#include <logger/OutputPolicy.h>

#include <string>

namespace SF {

namespace {

constexpr const char* Channel = "SF";
constexpr std::uint16_t NoScript = 0xFFFF;

Scripting::ScriptsAbs* ScriptsOf(const Runtime* runtime)
{
    return runtime != nullptr ? runtime->GetScripts() : nullptr;
}

bool Run(Scripting::ScriptsAbs* scripts, const Param& first, std::uint16_t value)
{
    auto number = static_cast<std::uint16_t>(first.number & 0xFFFFu);
    if (value != SpecialFunctions::ScreenValue) {
        const std::uint16_t externalId = number;
        number = scripts != nullptr ? scripts->MapScriptId(externalId) : NoScript;
        if (number == NoScript) {
            SystemMessage::PostError("Extern Script Id < " + std::to_string(externalId) +
                                     " > not found !");
            return true;
        }
    }
    return scripts != nullptr && scripts->Execute(number, false, nullptr);
}

} // namespace

bool CallScript::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t value,
                            Caller, SpecialFunctions::Completion&) const
{
    Tiller::Utility::StopWatch watch;
    watch.Start();
    const bool result = Run(ScriptsOf(runtime), first, value);
    if (kc::Logger::OutputPolicy::Dynamic::IsOpen() &&
        kc::Logger::detail::Passes(kc::Logger::Log::Debug, Channel)) {
        KC_LOG(kc::Logger::Log::Debug, Channel) << "Call script (id=" << first.number
                                                << "): " << watch.ElapsedMs() << "ms" << std::endl;
    }
    return result;
}

bool CallScriptParam::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                 Caller, SpecialFunctions::Completion&) const
{
    Scripting::ScriptsAbs* scripts = ScriptsOf(runtime);
    return scripts != nullptr &&
           scripts->ExecuteWithParameters(static_cast<std::uint16_t>(first.number & 0xFFFFu), false,
                                          nullptr);
}

} // namespace SF
