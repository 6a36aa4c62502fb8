#include <controls/SystemMessageDisplay.h>

#include <controls/Dialogs.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>

#include <util/LogSetup.h>

#include <kit/GUI.h>

namespace Controls {

KitSystemMessageDisplay::KitSystemMessageDisplay(CGUI& root) : m_Root(root) {}

KitSystemMessageDisplay::~KitSystemMessageDisplay()
{
    if (MessageBox* box = GetMessageBox()) {
        if (CGUICompositeObject* parent = box->GetParent())
            parent->RemoveObject(box);
        delete box;
    }
}

void KitSystemMessageDisplay::StartNormalPopup(uint16_t, const std::string& text,
                                               bool informational)
{
    HALYARD_LOG(informational ? kc::Logger::Log::Info : kc::Logger::Log::Warning, "SysMsg")
        << "On screen: " << text << std::endl;
    // On the GUI thread the stand-in "shows" each waiting message at once: it goes into the list
    // and leaves the queue, as a popup does when it closes.
    PostCommand(std::make_shared<CallbackCommand>(
        [] {
            SystemMessageView& view = SystemMessageView::Instance();
            SystemMessageView::PendingMessage message;
            while (view.GetFrontPending(message)) {
                view.AddEntry(message.number, message.text, message.informational);
                view.PopFrontPending();
            }
        },
        0));
}

void KitSystemMessageDisplay::StartShutdownPopup(uint16_t, const std::string& text)
{
    m_ShutdownShown = true;
    HALYARD_LOG(kc::Logger::Log::Error, "SysMsg") << "Shutting down: " << text << std::endl;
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
    m_Box = CGUIObjectHandle();
}

} // namespace Controls
