/*
 * Shows system messages in a band across the middle of a parent window and steps through the
 * pending ones. A posted command creates the banner, provided host and parent still exist, and
 * hands it to the host. Clicks, releases, timer ticks and the host's own calls all lead to
 * Advance, which either shows the view's next message in the same banner or asks for the banner's
 * removal. The removal runs later, from the deferred call queue or else from a GUI command, and
 * ends in the banner deleting itself. A second command creates the dialog for fatal errors in the
 * same way.
 */
#include <controls/SystemMessageBanner.h>

#include <controls/Dialogs.h>
#include <controls/Element.h>
#include <controls/KitCommands.h>
#include <controls/TextObject.h>
#include <render/GraphicsFacade.h>
#include <services/DeferredCallQueue.h>

#include <runner/RunnerGUI.h>

#include <kit/FntWrap.h>

#include <algorithm>

namespace Controls {
namespace {

CGUIRect BannerRect(const CGUICompositeObject* parent, uint16_t fontSize)
{
    // Four font sizes high and centred: size 16 in an 800 by 480 parent gives height 64 at y 208,
    // across the full 800.
    const float height = 4.0f * fontSize;
    const float parentWidth = parent != nullptr ? parent->GetWidth() : 0;
    const float parentHeight = parent != nullptr ? parent->GetHeight() : 0;
    return CGUIRect::FromSize(0, (parentHeight - height) / 2, parentWidth, height);
}

// Runs the removal that could not wait in the deferred calls, unless the banner is gone.
class BannerRemovalCommand final : public CGUICommand
{
public:
    // Holding a handle instead of a plain pointer lets Do find out that the banner was destroyed
    // while the command waited.
    explicit BannerRemovalCommand(SystemMessageBanner* banner) : m_Banner(banner) {}
    void Do() override
    {
        if (auto* banner = m_Banner.GetAs<SystemMessageBanner>())
            SystemMessageBanner::RunRemoval(banner, 0);
    }

private:
    CGUIObjectHandle m_Banner;
};

} // namespace

SystemMessageBanner::SystemMessageBanner(CGUICompositeObject* parent, const BannerContext& context,
                                         const FontSpec& font, uint16_t number,
                                         const std::string& text, bool informational)
    : CompositeItemBase(parent, BannerRect(parent, font.size), NO_HANDLE), m_Context(context),
      m_Font(font), m_Number(number), m_Text(text), m_Informational(informational),
      m_DisplayMs(context.view != nullptr ? context.view->GetDisplayTimeMs() : 0),
      m_Guard(std::make_unique<OverlayGuard>(context.calls, context.frontScreen))
{
    m_TextObject = std::make_unique<TextObject>(this, text, 4.0f, 4.0f, 2.0f, false);
    m_TextObject->SetWordWrap(false);
    // The text starts 4 in from the left and top, so taking 8 off leaves the same margin on the
    // right and bottom.
    m_TextObject->SetWidth(GetWidth() - 8);
    m_TextObject->SetHeight(GetHeight() - 8);
    m_TextObject->SetAlignment(1, 1);
    CGUIText::Colors black;
    black.standard = black.highlighted = black.grayedOut = black.pressed = 0xFF000000u;
    m_TextObject->SetTextColors(black);
    RunnerGUI* runner = RunnerGUI::Instance();
    m_TextObject->SetFont(runner != nullptr ? static_cast<FontResource_t>(runner->GetFont(font))
                                            : FNT_DEFAULT);
    // Measuring depends on the font, so the fit has to come after SetFont.
    FitText();
    RestartTimer();
    if (m_Context.view != nullptr)
        m_Context.view->AddEntry(number, text, informational);
}

// Cancels a removal that waits in the call queue. One that waits as a command is left alone,
// because its handle no longer yields a banner when it runs.
SystemMessageBanner::~SystemMessageBanner()
{
    // A removal still waiting must never reach the destroyed banner.
    if (m_RemovalPending && m_Context.calls != nullptr && !m_RemovalByCommand)
        m_Context.calls->Cancel(RemovalHandler, this, 0);
    StopAnimationTimer();
    // The text object was created with this banner as its parent, so it is released while the
    // banner still exists.
    m_TextObject.reset();
    m_Guard.reset();
}

void SystemMessageBanner::FitText()
{
    const CGUIRect standard = BannerRect(GetParent(), m_Font.size);
    const float parentHeight = GetParent() != nullptr ? GetParent()->GetHeight() : 0;
    float height = standard.GetHeight();
    // Wrapping is switched off before measuring, so that a short message after a long one returns
    // to the standard height.
    m_TextObject->SetWordWrap(false);
    m_TextObject->SetHeight(height - 8);
    eC_Value textWidth = 0;
    eC_Value textHeight = 0;
    m_TextObject->GetTextExtent(textWidth, textHeight);
    if (textWidth > m_TextObject->GetWidth()) {
        m_TextObject->SetWordWrap(true);
        m_TextObject->GetTextExtent(textWidth, textHeight);
        // The text object's insets and border, above and below.
        const float needed = textHeight + 8 + 12;
        // The band never gets lower than the standard height, and growth stops at the parent's
        // height if that is known. With a standard of 64 and a parent of 480, wrapped text 90 high
        // needs 110, so the band becomes 110 high at y 185.
        height = std::max(height, parentHeight > 0 ? std::min(needed, parentHeight) : needed);
    }
    SetRelYPos((parentHeight - height) / 2);
    SetHeight(height);
    m_TextObject->SetHeight(height - 8);
}

// Stopping first gives each message the full display time, even if the previous one was clicked
// away early.
void SystemMessageBanner::RestartTimer()
{
    StopAnimationTimer();
    StartAnimationTimer(m_DisplayMs);
}

void SystemMessageBanner::ShowMessage(const SystemMessageView::PendingMessage& message)
{
    m_Number = message.number;
    m_Text = message.text;
    m_Informational = message.informational;
    m_TextObject->SetText(message.text);
    FitText();
    RestartTimer();
    if (m_Context.view != nullptr)
        m_Context.view->AddEntry(m_Number, m_Text, m_Informational);
    InvalidateArea();
}

void SystemMessageBanner::Advance()
{
    // Once the removal is asked for, the queue's front belongs to the banner that comes next.
    if (m_RemovalPending)
        return;
    SystemMessageView::PendingMessage next;
    // Drops the message on display from the queue and fetches its successor; false means that
    // nothing is left to show.
    if (m_Context.view != nullptr && m_Context.view->PopFrontAndGetNext(next)) {
        ShowMessage(next);
        return;
    }
    StopAnimationTimer();
    m_RemovalPending = true;
    const int position =
        m_Context.calls != nullptr ? m_Context.calls->Post(RemovalHandler, this, 0) : -1;
    // A negative position means the queue did not take the call. A missing queue is treated the
    // same way.
    if (position >= 0) {
        m_RemovalPosition = position;
        return;
    }
    // The removal cannot run inside the event or tick that asked for it.
    m_RemovalByCommand = true;
    // If the command is refused as well, both flags are cleared so that a later Advance can ask
    // again. The timer is already stopped, so that call has to come from a click, a release or the
    // host.
    if (!PostCommand(std::make_shared<BannerRemovalCommand>(this))) {
        m_RemovalByCommand = false;
        m_RemovalPending = false;
    }
}

void SystemMessageBanner::DetachOverlayGuard()
{
    m_Guard->Detach();
}

void SystemMessageBanner::RunRemoval(void* banner, int)
{
    static_cast<SystemMessageBanner*>(banner)->Remove();
}

void SystemMessageBanner::Remove()
{
    // Clearing the flag first keeps the destructor from cancelling the very call that is running
    // now.
    m_RemovalPending = false;
    m_RemovalPosition = -1;
    if (m_Context.host != nullptr)
        m_Context.host->ForgetBanner(this);
    if (CGUICompositeObject* parent = GetParent())
        parent->RemoveObject(this);
    // The host and the parent have let go of the banner by now. No member may be touched after
    // this, and the banner must have been created with new.
    delete this;
}

bool SystemMessageBanner::DoButtonDown(float, float)
{
    m_Pressed = true;
    return false;
}

bool SystemMessageBanner::DoClick(float, float)
{
    m_Pressed = false;
    Advance();
    return false;
}

bool SystemMessageBanner::DoButtonUp(float, float)
{
    m_Pressed = false;
    Advance();
    return false;
}

void SystemMessageBanner::DoAnimate(uint32_t)
{
    // Holding the banner pressed keeps its message up, since ticks are ignored until the release,
    // which itself advances.
    if (!m_Pressed)
        Advance();
}

bool SystemMessageBanner::DoDraw()
{
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    CGUIRect r = GetAbsRect();
    Graphics::DrawRectangle(gfx, r, m_Informational ? InformationalColour : ErrorColour, 1.0f);
    Graphics::DrawRectangleAlt(gfx, r, OuterFrameColour, 2.0f);
    // The outer frame is 2 wide, so the first inner frame starts 2 further in and the second one 1
    // beyond that.
    r = CGUIRect(r.GetX1() + 2, r.GetY1() + 2, r.GetX2() - 2, r.GetY2() - 2);
    Graphics::DrawRectangleAlt(gfx, r, InnerFrameColour, 1.0f);
    r = CGUIRect(r.GetX1() + 1, r.GetY1() + 1, r.GetX2() - 1, r.GetY2() - 1);
    Graphics::DrawRectangleAlt(gfx, r, InnerFrameColour, 1.0f);
    m_TextObject->Draw();
    return true;
}

MessageWindowCommand::MessageWindowCommand(const BannerContext& context,
                                           CGUICompositeObject* parent, const FontSpec& font,
                                           uint16_t number, std::string text)
    : m_Context(context), m_Parent(parent), m_Font(font), m_Number(number), m_Text(std::move(text))
{}

CGUICompositeObject* MessageWindowCommand::LiveParent() const
{
    // The host's life is tested as well as the parent's handle, because the commands go on to use
    // the plain host pointer in the context.
    return m_Context.hostLife.expired() ? nullptr : m_Parent.GetAs<CGUICompositeObject>();
}

void SystemMessageBannerCommand::Do()
{
    CGUICompositeObject* parent = LiveParent();
    if (parent == nullptr)
        return;
    auto* banner =
        new SystemMessageBanner(parent, m_Context, m_Font, m_Number, m_Text, m_Informational);
    // The new banner is complete before the host deletes the one it replaces, so for a moment both
    // exist.
    if (m_Context.host != nullptr)
        m_Context.host->SetBanner(banner);
}

void FatalErrorDialogCommand::Do()
{
    CGUICompositeObject* parent = LiveParent();
    if (parent == nullptr)
        return;
    auto* dialog = new FatalErrorDialog(parent, m_Font, m_Number, m_Text);
    if (m_Context.host != nullptr)
        m_Context.host->SetFatalErrorDialog(dialog);
}

} // namespace Controls
