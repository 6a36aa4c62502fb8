/*
 * Holds the state of a dialog that assigns serial ports to communication slots. The constructor
 * builds the choices and preselects the mapped ports, Choose records the user's picks as text, and
 * Apply turns them back into port numbers and rewrites the mapping. Labels and parser depend on
 * each other: the number must directly follow "COM".
 */
#include "app/ComPortDialog.h"

#include <services/SerialConfiguration.h>

#include <cctype>
#include <strings.h>

namespace WndExtras {

// Reads the digits after "COM" and ignores the rest, so "COM12 (ttyS1)" gives 12. Only 1 to 254
// count as ports; other text yields no port.
std::optional<uint8_t> ParseComPortText(const std::string& text)
{
    if (strcasecmp(text.c_str(), ComPortDialogModel::NoneText) == 0)
        return std::nullopt;
    if (text.size() < 4 || text.compare(0, 3, "COM") != 0 ||
        !std::isdigit(static_cast<unsigned char>(text[3])))
        return std::nullopt;
    unsigned number = 0;
    for (size_t i = 3; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        number = number * 10 + static_cast<unsigned>(text[i] - '0');
        // Tested after each digit, so a long row of digits ends here before the number can
        // overflow.
        if (number >= 255)
            return std::nullopt;
    }
    // Port 0 is "no port" in the mapping.
    if (number == 0)
        return std::nullopt;
    return static_cast<uint8_t>(number);
}

std::string ComPortDialogModel::LabelOf(const Platform::SerialPortInfo& port)
{
    std::string label = "COM" + std::to_string(port.com) + " (" +
                        (port.byId.empty() ? port.device : port.byId) + ")";
    return label;
}

ComPortDialogModel::ComPortDialogModel(const Tiller::Utility::SerialConfiguration& mapping,
                                       std::vector<Platform::SerialPortInfo> ports, bool listed)
{
    // Without a valid port list, NoneText is the only choice.
    if (listed)
        for (const Platform::SerialPortInfo& port : ports)
            if (port.com > 0 && port.com < 255)
                m_Choices.push_back(LabelOf(port));
    m_Choices.push_back(NoneText);
    for (unsigned slot = 0; slot < Slots; ++slot) {
        m_Labels[slot] = "Communication " + std::to_string(slot + 1);
        m_Mapped[slot] = mapping.GetPort(slot);
        m_Selection[slot] = NoneText;
        // A mapped port that is not among the choices leaves the slot on NoneText; m_Mapped still
        // remembers it for Apply.
        for (const std::string& choice : m_Choices) {
            const std::optional<uint8_t> port = ParseComPortText(choice);
            if (port && *port == m_Mapped[slot]) {
                m_Selection[slot] = choice;
                break;
            }
        }
        m_Initial[slot] = m_Selection[slot];
    }
}

void ComPortDialogModel::SetLabel(unsigned slot, const std::string& label)
{
    if (slot < Slots && !label.empty())
        m_Labels[slot] = label;
}

bool ComPortDialogModel::Choose(unsigned slot, const std::string& text)
{
    if (slot >= Slots)
        return false;
    // The text is taken unchecked; one that names no port leaves the slot without a port in Apply.
    m_Selection[slot] = text;
    return true;
}

void ComPortDialogModel::Apply(Tiller::Utility::SerialConfiguration& mapping) const
{
    std::array<std::optional<uint8_t>, Slots> result;
    for (unsigned slot = 0; slot < Slots; ++slot) {
        // Only a changed selection is parsed. A slot mapped to port 7 while COM7 is absent shows
        // NoneText, and if left alone it keeps 7 instead of losing it.
        if (m_Selection[slot] != m_Initial[slot])
            result[slot] = ParseComPortText(m_Selection[slot]);
        else if (m_Mapped[slot] != 0)
            result[slot] = m_Mapped[slot];
    }
    // Cleared only after all results are known, so two slots can swap ports without meeting the
    // old entries.
    mapping.Clear();
    for (unsigned slot = 0; slot < Slots; ++slot)
        mapping.SetPort(slot, result[slot]);
}

} // namespace WndExtras
