/*
 * Connects the system message logic to the GUI by posting commands that build banners and fatal
 * error dialogs under the root window. The commands carry a context with the view, the call queue,
 * this object as host and a token that expires with it. When they run, they hand the new window
 * back through SetBanner or SetFatalErrorDialog, which replaces the previous one. Handles record
 * the current banner, dialog and message box, so a request made when there is none has no effect.
 */
#include <controls/SystemMessageDisplay.h>

#include <controls/Dialogs.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>

#include <services/LogSetup.h>

#include <kit/GUI.h>

namespace Controls {

KitSystemMessageDisplay::KitSystemMessageDisplay(CGUI& root,
                                                 Tiller::Utility::DeferredCallQueue* calls,
                                                 SystemMessageView* view)
    : m_Root(root), m_View(view != nullptr ? *view : SystemMessageView::Instance())
{
    m_Context.view = &m_View;
    m_Context.host = this;
    m_Context.calls = calls;
    // The token tells a waiting command whether the host pointer beside it may still be used.
    m_Context.hostLife = m_Life;
}

KitSystemMessageDisplay::~KitSystemMessageDisplay()
{
    DeleteBanner();
    delete GetFatalErrorDialog();
    if (MessageBox* box = GetMessageBox()) {
        // The box is taken out of its parent's list before it is deleted, as in OpenMessageBox.
        if (CGUICompositeObject* parent = box->GetParent())
            parent->RemoveObject(box);
        delete box;
    }
}

FontSpec KitSystemMessageDisplay::BannerFont()
{
    const SystemMessageView::PopupSettings& settings = m_View.GetPopupSettings();
    FontSpec font;
    font.fontId = settings.fontId;
    font.italic = settings.optionA ? 1 : 0;
    font.bold = settings.optionB ? 1 : 0;
    font.size = settings.size;
    return font;
}

void KitSystemMessageDisplay::StartNormalPopup(uint16_t number, const std::string& text,
                                               bool informational)
{
    // The font is settled when the message is posted; settings changed before the command runs do
    // not affect it.
    PostCommand(std::make_shared<SystemMessageBannerCommand>(m_Context, &m_Root, BannerFont(),
                                                             number, text, informational));
}

void KitSystemMessageDisplay::StartShutdownPopup(uint16_t number, const std::string& text)
{
    m_ShutdownPosted = true;
    // The error is logged here and not in the command, so it is recorded even if the dialog never
    // gets created.
    HALYARD_LOG(kc::Logger::Log::Error, "SysMsg") << "Shutting down: " << text << std::endl;
    PostCommand(
        std::make_shared<FatalErrorDialogCommand>(m_Context, &m_Root, BannerFont(), number, text));
}

void KitSystemMessageDisplay::AdvancePopup()
{
    PostCommand(std::make_shared<CallbackCommand>(
        [this, life = std::weak_ptr<bool>(m_Life)] {
            // The life token is checked before GetBanner, since this may be gone when the callback
            // runs.
            if (SystemMessageBanner* banner = life.expired() ? nullptr : GetBanner())
                banner->Advance();
        },
        0));
}

void KitSystemMessageDisplay::ReplaceContent()
{
    if (SystemMessageBanner* banner = GetBanner()) {
        // Advance may ask for the banner's removal, so the guard is detached beforehand.
        banner->DetachOverlayGuard();
        banner->Advance();
    }
}

void KitSystemMessageDisplay::DeleteBanner()
{
    SystemMessageBanner* old = GetBanner();
    // The handle is cleared before the delete, so nothing that runs during the destruction can
    // find the banner through GetBanner.
    m_Banner = CGUIObjectHandle();
    delete old;
}

void KitSystemMessageDisplay::SetBanner(SystemMessageBanner* banner)
{
    // Setting the current banner again must stop here, or DeleteBanner would destroy the object
    // about to be stored.
    if (banner == GetBanner())
        return;
    DeleteBanner();
    m_Banner = CGUIObjectHandle(banner);
}

void KitSystemMessageDisplay::ForgetBanner(SystemMessageBanner* banner)
{
    // A banner that has already been replaced must not clear the handle of its successor.
    if (GetBanner() == banner)
        m_Banner = CGUIObjectHandle();
}

void KitSystemMessageDisplay::SetFatalErrorDialog(FatalErrorDialog* dialog)
{
    // The old dialog is read before the handle is overwritten, and spared if it is the same
    // object.
    FatalErrorDialog* old = GetFatalErrorDialog();
    m_Dialog = CGUIObjectHandle(dialog);
    if (old != dialog)
        delete old;
}

MessageBox* KitSystemMessageDisplay::GetMessageBox() const
{
    return m_Box.GetAs<MessageBox>();
}

bool KitSystemMessageDisplay::OpenMessageBox()
{
    if (MessageBox* old = GetMessageBox()) {
        if (CGUICompositeObject* parent = old->GetParent())
            parent->RemoveObject(old);
        delete old;
    }
    m_Box = CGUIObjectHandle(new MessageBox(m_Root));
    return true;
}

bool KitSystemMessageDisplay::HasMessageBox()
{
    return GetMessageBox() != nullptr;
}

void KitSystemMessageDisplay::AddMessageBoxRow(const std::string& text, bool informational)
{
    if (MessageBox* box = GetMessageBox())
        box->AddRow(text, informational, true);
}

void KitSystemMessageDisplay::RemoveMessageBoxRow(size_t index)
{
    if (MessageBox* box = GetMessageBox())
        box->RemoveRow(static_cast<uint32_t>(index));
}

bool KitSystemMessageDisplay::GetEntry(std::size_t index, std::string& text,
                                       bool& informational) const
{
    return SystemMessageView::Instance().GetEntry(index, text, informational);
}

void KitSystemMessageDisplay::RemoveEntry(std::size_t index)
{
    SystemMessageView::Instance().RemoveEntry(index);
}

void KitSystemMessageDisplay::ForgetMessageBox()
{
    // Drops the handle without deleting the box, unlike OpenMessageBox, which destroys the old
    // one.
    m_Box = CGUIObjectHandle();
}

} // namespace Controls
