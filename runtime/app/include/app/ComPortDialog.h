// The serial-port dialog's model: which machine port each of the communications 0 to 7 uses.
#pragma once

#include <platform/SerialPorts.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tiller::Utility {
class SerialConfiguration;
}

namespace WndExtras {

// "COM%u" with a number below 255 gives the number (text after the number, such as the device
// name in brackets, is ignored); "<none>", "COM255" and anything else give no port.
std::optional<uint8_t> ParseComPortText(const std::string& text);

class ComPortDialogModel
{
public:
    static constexpr unsigned Slots = 8;
    static constexpr const char* NoneText = "<none>";

    // The choices are the listed ports and "<none>"; each slot selects its mapped port, or
    // "<none>" when it has none or the port is not listed today.
    ComPortDialogModel(const Tiller::Utility::SerialConfiguration& mapping,
                       std::vector<Platform::SerialPortInfo> ports, bool listed);

    const std::vector<std::string>& Choices() const { return m_Choices; }
    const std::string& Selection(unsigned slot) const { return m_Selection.at(slot); }
    // A label of the slot's communication (for instance its name), in place of the default.
    void SetLabel(unsigned slot, const std::string& label);
    const std::string& Label(unsigned slot) const { return m_Labels.at(slot); }
    // The operator picks a text; false for a slot outside 0 to 7.
    bool Choose(unsigned slot, const std::string& text);

    // OK: writes only the slots whose choice the operator changed; the others keep their mapping
    // even when their port is not listed today or the listing failed.
    void Apply(Tiller::Utility::SerialConfiguration& mapping) const;

    static std::string LabelOf(const Platform::SerialPortInfo& port);

private:
    std::vector<std::string> m_Choices;
    std::array<std::string, Slots> m_Selection;
    std::array<std::string, Slots> m_Initial;
    std::array<uint8_t, Slots> m_Mapped{};
    std::array<std::string, Slots> m_Labels;
};

} // namespace WndExtras
