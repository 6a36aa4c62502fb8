// The strip across the middle of the message window in which continue-messages are shown one
// after the other: green for information, red for errors, each for the project's display time.
// A tap moves on at once, a finger kept on it keeps the message; after the last one the banner
// removes itself. The commands that make it and the fatal error dialog run on the GUI thread,
// because messages are posted from any thread.
#pragma once

#include <controls/ObjectControl.h>
#include <controls/OverlayGuard.h>
#include <services/SystemMessageView.h>

#include <runner/FontTable.h>

#include <kit/GUICommand.h>
#include <kit/GUITimer.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Tiller::Utility {
class DeferredCallQueue;
}

namespace Controls {

class FatalErrorDialog;
class SystemMessageBanner;
class TextObject;

// The view side that keeps the current banner and the fatal error dialog. GUI thread.
class BannerHostAbs
{
public:
    virtual ~BannerHostAbs() = default;
    // Destroys the current banner, when there is one, and keeps the new one.
    virtual void SetBanner(SystemMessageBanner* banner) = 0;
    // The banner is removing itself: the host no longer keeps it.
    virtual void ForgetBanner(SystemMessageBanner* banner) = 0;
    virtual void SetFatalErrorDialog(FatalErrorDialog* dialog) = 0;
};

// What every banner of a view works with.
struct BannerContext
{
    SystemMessageView* view = nullptr;
    BannerHostAbs* host = nullptr;
    // Expires with the host: a command queued before then does nothing.
    std::weak_ptr<void> hostLife;
    // The removal waits here; without a queue (or one without the removal handler) it waits in
    // the kit's command queue instead.
    Tiller::Utility::DeferredCallQueue* calls = nullptr;
    // The front screen, for the overlay guard's restoring.
    void* frontScreen = nullptr;
};

class SystemMessageBanner final : public CompositeItemBase, public CGUIAnimatable
{
public:
    static constexpr uint16_t ItemType = 9002;
    static constexpr int RemovalHandler = 2;
    static constexpr uint32_t InformationalColour = 0xFF00FF00u;
    static constexpr uint32_t ErrorColour = 0xFFFF0000u;
    static constexpr uint32_t OuterFrameColour = 0xFFC0C0C0u;
    static constexpr uint32_t InnerFrameColour = 0xFF000000u;

    // A child of the parent across its width, 4 x the font size high, vertically centred.
    SystemMessageBanner(CGUICompositeObject* parent, const BannerContext& context,
                        const FontSpec& font, uint16_t number, const std::string& text,
                        bool informational);
    ~SystemMessageBanner() override;

    bool GetItemFlag() const override { return false; }
    uint16_t GetItemType() const override { return ItemType; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }

    // Shows the message with a fresh full display time.
    void ShowMessage(const SystemMessageView::PendingMessage& message);
    // The next waiting message, or the removal when none waits.
    void Advance();
    // The screen content was replaced: the banner's end restores nothing on it.
    void DetachOverlayGuard();

    uint16_t GetNumber() const { return m_Number; }
    const std::string& GetText() const { return m_Text; }
    bool IsInformational() const { return m_Informational; }
    bool IsPressed() const { return m_Pressed; }
    bool IsRemovalPending() const { return m_RemovalPending; }
    uint32_t GetDisplayTimeMs() const { return m_DisplayMs; }
    TextObject& GetTextObject() const { return *m_TextObject; }
    const OverlayGuard& GetOverlayGuard() const { return *m_Guard; }

    // Deferred-call handler 2: the banner leaves its parent and its host and is destroyed.
    static void RunRemoval(void* banner, int argument);

    bool DoButtonDown(float x, float y) override;
    bool DoClick(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDraw() override;
    void DoAnimate(uint32_t elapsedMs) override;

private:
    void Remove();
    void RestartTimer();
    // A message wider than one line of the banner is wrapped, and the banner grows (centred, up
    // to the parent's height) until every line shows: the operator reads it whole, never cut at
    // both ends. One that fits keeps the single centred line.
    void FitText();

    BannerContext m_Context;
    FontSpec m_Font;
    uint16_t m_Number;
    std::string m_Text;
    bool m_Informational;
    bool m_Pressed = false;
    bool m_RemovalPending = false;
    int m_RemovalPosition = -1;
    // The banner lives in the kit's command queue's removal until it has run.
    bool m_RemovalByCommand = false;
    uint32_t m_DisplayMs = 0;
    std::unique_ptr<OverlayGuard> m_Guard;
    std::unique_ptr<TextObject> m_TextObject;
};

// What the banner and the fatal error dialog are made from on the GUI thread.
class MessageWindowCommand : public CGUICommand
{
protected:
    MessageWindowCommand(const BannerContext& context, CGUICompositeObject* parent,
                         const FontSpec& font, uint16_t number, std::string text);
    // Null once the parent or the host is gone: then nothing is made.
    CGUICompositeObject* LiveParent() const;

    BannerContext m_Context;
    CGUIObjectHandle m_Parent;
    FontSpec m_Font;
    uint16_t m_Number;
    std::string m_Text;
};

// Makes the banner and hands it to the host, which drops the old one.
class SystemMessageBannerCommand final : public MessageWindowCommand
{
public:
    SystemMessageBannerCommand(const BannerContext& context, CGUICompositeObject* parent,
                               const FontSpec& font, uint16_t number, std::string text,
                               bool informational)
        : MessageWindowCommand(context, parent, font, number, std::move(text)),
          m_Informational(informational)
    {}
    void Do() override;

private:
    bool m_Informational;
};

// Makes the fatal error dialog and hands it to the host.
class FatalErrorDialogCommand final : public MessageWindowCommand
{
public:
    FatalErrorDialogCommand(const BannerContext& context, CGUICompositeObject* parent,
                            const FontSpec& font, uint16_t number, std::string text)
        : MessageWindowCommand(context, parent, font, number, std::move(text))
    {}
    void Do() override;
};

} // namespace Controls
