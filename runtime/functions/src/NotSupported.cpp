#include <sf/NotSupported.h>

#include <services/SystemMessages.h>

namespace SF {

bool NotSupported::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) const
{
    SystemMessage::PostError("Function '" + name + "' is not supported by remote access");
    return true;
}

} // namespace SF
