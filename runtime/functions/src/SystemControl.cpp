#include <sf/SystemControl.h>

#include <eventlog/HalyardLogServer.h>

#include <services/HalyardShutdownManager.h>
#include <services/ProcessServices.h>

namespace SF {

using Tiller::Utility::HalyardShutdownManager;

bool RestartHalyard::operator()(std::uint16_t, const Param&, const Param& second, std::uint16_t,
                                Caller, SpecialFunctions::Completion&) const
{
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogRestartRuntime();
    }
    return HalyardShutdownManager::Instance().Restart(second.text);
}

bool Reboot::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                        SpecialFunctions::Completion&) const
{
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogBootSystem();
    }
    return HalyardShutdownManager::Instance().RequestShutdown();
}

bool ShutDown::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                          SpecialFunctions::Completion&) const
{
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogShutDown(false);
    }
    HalyardShutdownManager::Instance().RequestShutdown();
    return true;
}

bool BeepFault::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                           SpecialFunctions::Completion&) const
{
    Tiller::Utility::Sound::Beep(500, 100);
    return true;
}

} // namespace SF
