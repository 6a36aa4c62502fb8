#include <sf/Permissions.h>

namespace SF::detail {

namespace {

constexpr std::uint16_t FirstRuntimeId = 0xFF00;
// The graph block's confirmation: a PLC must not answer it.
constexpr std::uint16_t GraphConfirmation = 0xFF00;
constexpr std::uint8_t OutsideCallers = 0x0F;

// Nothing when the id is not one of the runtime's own.
int RuntimeIdRule(std::uint16_t id, Caller caller)
{
    if (id == GraphConfirmation && caller == Caller::Plc) {
        return 0;
    }
    return id >= FirstRuntimeId ? 1 : -1;
}

} // namespace

void Permissions::Insert(std::uint16_t id, std::uint8_t mask)
{
    m_Masks.emplace(id, mask);
}

bool Permissions::IsAllowed(std::uint16_t id, Caller caller) const
{
    if (const int rule = RuntimeIdRule(id, caller); rule >= 0) {
        return rule == 1;
    }
    const auto found = m_Masks.find(id);
    return found != m_Masks.end() && (found->second & Bits(caller)) != 0;
}

bool IsAllowed(const Permissions* table, std::uint16_t id, Caller caller)
{
    if (table != nullptr) {
        return table->IsAllowed(id, caller);
    }
    if (const int rule = RuntimeIdRule(id, caller); rule >= 0) {
        return rule == 1;
    }
    return (Bits(caller) & OutsideCallers) != 0;
}

} // namespace SF::detail
