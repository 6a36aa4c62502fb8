#include <sf/Remote.h>

namespace SF {

bool Remote::operator()(std::uint16_t id, const Param& first, const Param& second,
                        std::uint16_t value, Caller caller, SpecialFunctions::Completion&) const
{
    return client != nullptr && client->Execute(id, first, second, value, caller);
}

} // namespace SF
