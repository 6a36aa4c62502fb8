// The system-message view on the runtime's screen: its message window is the controls' message
// box, which reads the view's list through the controls' message-view interface.
#pragma once

#include <controls/ControlServices.h>
#include <util/SystemMessageView.h>

#include <kit/GUIObject.h>

class CGUI;

namespace Controls {

class MessageBox;

// GUI thread, except the popup starts, which the posting thread calls.
class KitSystemMessageDisplay final : public SystemMessageDisplayAbs, public MessageViewAbs
{
public:
    explicit KitSystemMessageDisplay(CGUI& root);
    ~KitSystemMessageDisplay() override;

    // Stand-ins until the screens' banner brings the message popup and the shutdown popup: the
    // messages go to the log, and a kit command moves the waiting ones into the list.
    void StartNormalPopup(uint16_t number, const std::string& text, bool informational) override;
    void StartShutdownPopup(uint16_t number, const std::string& text) override;
    void AdvancePopup() override {}
    bool HasShutdownPopup() override { return m_ShutdownShown; }

    bool OpenMessageBox() override;
    bool HasMessageBox() override;
    void AddMessageBoxRow(const std::string& text, bool informational) override;
    void RemoveMessageBoxRow(size_t index) override;

    // MessageViewAbs
    bool GetEntry(std::size_t index, std::string& text, bool& informational) const override;
    void RemoveEntry(std::size_t index) override;
    void ForgetMessageBox() override;

    MessageBox* GetMessageBox() const;

private:
    CGUI& m_Root;
    CGUIObjectHandle m_Box;
    bool m_ShutdownShown = false;
};

} // namespace Controls
