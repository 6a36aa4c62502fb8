// The dialogs of the system menu over the runtime window: the serial-port dialog, in which the
// operator picks the port of each of the communications 0 to 7, and the About box. Both are
// modal kit pop-ups, one of each kind at a time; without a display they report to the log.
#pragma once

#include <app/ComPortDialog.h>
#include <controls/Button.h>
#include <controls/ObjectControl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGUICompositeObject;
class Runtime;
class RuntimeAbs;

namespace Tiller::Utility {
class SerialConfiguration;
}

namespace Controls {

// A one-line text of a dialog in a box relative to it: left-aligned or centred, vertically
// centred.
struct DialogLabel
{
    std::string text;
    CGUIRect box;
    bool centred = false;
    uint32_t colour = 0xFF000000u;

    void Draw(const CGUIRect& dialog) const;
};

class ComPortDialog final : public CompositeControl
{
public:
    static constexpr const char* Title = "Communication";
    static constexpr const char* Notice = "Changes will affect after program restart.";
    using Labels = std::array<std::string, WndExtras::ComPortDialogModel::Slots>;

    // Centred on the parent, modal. The dialog owns the mapping: OK writes the slots that the
    // operator changed and closes, Cancel closes and writes nothing. Empty labels keep
    // "Communication N".
    ComPortDialog(CGUICompositeObject* parent,
                  std::unique_ptr<Tiller::Utility::SerialConfiguration> mapping,
                  std::vector<Platform::SerialPortInfo> ports, bool listed, const Labels& labels);
    ~ComPortDialog() override;

    const WndExtras::ComPortDialogModel& GetModel() const { return m_Model; }
    Button* GetOkButton() const { return m_Ok; }
    Button* GetCancelButton() const { return m_Cancel; }
    // The arrows of a slot: forward steps to the next choice, backward to the one before; both
    // wrap around.
    Button* GetStepButton(unsigned slot, bool forward) const;
    // The choice the slot shows.
    std::string GetShownChoice(unsigned slot) const;
    std::string GetShownLabel(unsigned slot) const;

    bool DoDraw() override;

private:
    void Step(unsigned slot, int direction);
    void Accept();
    void Close();

    WndExtras::ComPortDialogModel m_Model;
    std::unique_ptr<Tiller::Utility::SerialConfiguration> m_Mapping;
    DialogLabel m_Title;
    DialogLabel m_NoticeText;
    std::array<DialogLabel, WndExtras::ComPortDialogModel::Slots> m_LabelTexts;
    std::array<DialogLabel, WndExtras::ComPortDialogModel::Slots> m_ChoiceTexts;
    std::array<std::array<Button*, 2>, WndExtras::ComPortDialogModel::Slots> m_Steps{};
    Button* m_Ok = nullptr;
    Button* m_Cancel = nullptr;
    float m_TitleHeight = 0;
};

class AboutDialog final : public CompositeControl
{
public:
    static constexpr const char* ProductText = "Corvin Runtime System";
    static constexpr const char* NoticeText = "(c) 2026 the Halyard developers";

    // Centred on the parent, modal; OK closes it.
    explicit AboutDialog(CGUICompositeObject* parent);
    ~AboutDialog() override;

    Button* GetOkButton() const { return m_Ok; }
    // The version, notice and product lines in that order.
    std::vector<std::string> GetLines() const;
    // Where our own picture is drawn, relative to the dialog.
    const CGUIRect& GetPictureRect() const { return m_Picture; }

    bool DoDraw() override;

private:
    std::array<DialogLabel, 3> m_Lines;
    Button* m_Ok = nullptr;
    CGUIRect m_Picture;
};

// The serial-port dialog's labels: the texts of system values 48 to 55 (the communications'
// names); empty where the runtime has none.
ComPortDialog::Labels ComPortLabelsOf(const Runtime& runtime);

// The machine's serial ports; false when they cannot be listed.
using SerialPortLister = std::function<bool(std::vector<Platform::SerialPortInfo>&)>;

// Open the dialog over the kit root in the kit's next command pass, or bring the open one to the
// front. Without a kit root (no display, the hidden window of the web daemon) nothing opens and
// the log says so; the About box's lines are logged. False when the command cannot be queued.
// The serial-port dialog reads the mapping file of the runtime (it must outlive the dialog), its
// labels and the ports (empty: the machine's) when it opens.
bool OpenComPortDialog(Runtime* runtime);
bool OpenComPortDialog(const RuntimeAbs* runtime, const ComPortDialog::Labels& labels,
                       SerialPortLister ports = nullptr);
bool OpenAboutDialog();

// The open dialogs; null when none is open.
ComPortDialog* GetOpenComPortDialog();
AboutDialog* GetOpenAboutDialog();

} // namespace Controls
