#include <sf/WindowDialogs.h>

namespace SF {

namespace {

// The dialog opens in the GUI's next command pass; the call itself always succeeds.
bool Open(const std::function<void()>& open)
{
    if (open) {
        open();
    }
    return true;
}

} // namespace

bool ShowAbout_Local::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                                 SpecialFunctions::Completion&) const
{
    return Open(open);
}

bool ShowSerialMapping::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                                   SpecialFunctions::Completion&) const
{
    return Open(open);
}

} // namespace SF
