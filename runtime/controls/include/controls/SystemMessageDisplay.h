// The system-message view on the runtime's screen: continue-messages in the banner, the shut-down
// message in the fatal error dialog, and the message window, which is the controls' message box
// reading the view's list through the controls' message-view interface.
#pragma once

#include <controls/ControlServices.h>
#include <controls/SystemMessageBanner.h>
#include <services/SystemMessageView.h>

#include <kit/GUIObject.h>

#include <atomic>
#include <memory>

class CGUI;

namespace Controls {

class MessageBox;

// GUI thread, except the popup starts and the advance, which the posting thread calls: they only
// queue kit commands.
class KitSystemMessageDisplay final : public SystemMessageDisplayAbs,
                                      public MessageViewAbs,
                                      public BannerHostAbs
{
public:
    // The banners and the dialog go on the root; the banners' removal waits in the calls (may be
    // null).
    explicit KitSystemMessageDisplay(CGUI& root,
                                     Tiller::Utility::DeferredCallQueue* calls = nullptr,
                                     SystemMessageView* view = nullptr);
    ~KitSystemMessageDisplay() override;

    void StartNormalPopup(uint16_t number, const std::string& text, bool informational) override;
    void StartShutdownPopup(uint16_t number, const std::string& text) override;
    void AdvancePopup() override;
    bool HasShutdownPopup() override { return m_ShutdownPosted; }

    // The view emptied its queue because the screen content is replaced: the banner goes without
    // restoring anything on the new content. GUI thread.
    void ReplaceContent() override;
    SystemMessageBanner* GetBanner() const { return m_Banner.GetAs<SystemMessageBanner>(); }
    FatalErrorDialog* GetFatalErrorDialog() const { return m_Dialog.GetAs<FatalErrorDialog>(); }

    // BannerHostAbs
    void SetBanner(SystemMessageBanner* banner) override;
    void ForgetBanner(SystemMessageBanner* banner) override;
    void SetFatalErrorDialog(FatalErrorDialog* dialog) override;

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
    FontSpec BannerFont();
    void DeleteBanner();

    CGUI& m_Root;
    SystemMessageView& m_View;
    BannerContext m_Context;
    CGUIObjectHandle m_Box;
    // Weak: the root may delete its children first.
    CGUIObjectHandle m_Banner;
    CGUIObjectHandle m_Dialog;
    std::shared_ptr<bool> m_Life = std::make_shared<bool>(true);
    // Set by the posting thread under the view's lock.
    std::atomic<bool> m_ShutdownPosted = false;
};

} // namespace Controls
