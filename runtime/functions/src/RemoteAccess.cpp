#include <sf/RemoteAccess.h>

#include <services/SystemMessages.h>

namespace SF {

bool ShowAbout_Remote::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                                  SpecialFunctions::Completion&) const
{
    SystemMessage::PostError("Function not supported via remote access");
    return true;
}

} // namespace SF
