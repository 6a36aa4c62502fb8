#include <controls/QueuedGuiCommands.h>

#include <app/Runtime.h>
#include <app/TouchManagerImpl.h>
#include <controls/KitCommands.h>
#include <controls/OverlayHost.h>
#include <services/LogSetup.h>
#include <tags/Value.h>

namespace Controls {

SystemValueLookup SystemValuesOf(Runtime& runtime)
{
    return [&runtime](uint32_t id) -> Tag::Value* {
        try {
            return runtime.GetSystemValue(id);
        } catch (const UnkownSystemValueID&) {
            return nullptr;
        }
    };
}

SetSystemValueCommand::SetSystemValueCommand(uint32_t id, uint8_t value, SystemValueLookup lookup)
    : m_Id(id), m_Value(value), m_Lookup(std::move(lookup))
{}

void SetSystemValueCommand::Do()
{
    Tag::Value* value = m_Lookup ? m_Lookup(m_Id) : nullptr;
    if (value == nullptr) {
        HALYARD_LOG(kc::Logger::Log::Warning, "Controls")
            << "No system value " << m_Id << " to set" << std::endl;
        return;
    }
    value->Set(m_Value);
}

SetSystemValueAction::SetSystemValueAction(uint32_t id, uint8_t value, SystemValueLookup lookup)
    : m_Id(id), m_Value(value), m_Lookup(std::move(lookup))
{
    Execute();
}

void SetSystemValueAction::Execute()
{
    PostCommand(std::make_shared<SetSystemValueCommand>(m_Id, m_Value, m_Lookup));
}

void OpenOverlayCommand::Do()
{
    if (OverlayHostAbs* host = OverlayHostAbs::Instance())
        host->ShowOverlayMarker(m_Id, m_Rect, m_Cover);
}

void OpenOverlayAction::Execute()
{
    PostCommand(std::make_shared<OpenOverlayCommand>(m_Id, m_Rect, m_Cover));
}

void MoveOverlayCommand::Do()
{
    if (OverlayHostAbs* host = OverlayHostAbs::Instance())
        host->MoveOverlayMarker(m_Id, m_X, m_Y);
}

void MoveOverlayAction::Execute()
{
    PostCommand(std::make_shared<MoveOverlayCommand>(m_Id, m_X, m_Y));
}

void ReleaseOverlayCommand::Do()
{
    if (OverlayHostAbs* host = OverlayHostAbs::Instance())
        host->ReleaseOverlayMarker(m_Id);
}

void ReleaseOverlayAction::Execute()
{
    PostCommand(std::make_shared<ReleaseOverlayCommand>(m_Id));
}

void InactivityEnterCommand::Do()
{
    if (m_Handler != nullptr)
        m_Handler->Enter();
}

void InactivityLeaveCommand::Do()
{
    if (m_Handler != nullptr)
        m_Handler->Leave();
}

void TouchOverlayShowCommand::Do()
{
    if (m_Manager != nullptr)
        m_Manager->ShowLockScreen();
}

void PostInactivityEnter(InactivityHandlerAbs* handler)
{
    PostCommand(std::make_shared<InactivityEnterCommand>(handler));
}

void PostInactivityLeave(InactivityHandlerAbs* handler)
{
    PostCommand(std::make_shared<InactivityLeaveCommand>(handler));
}

void PostTouchOverlayShow(Tiller::Touch::Manager* manager)
{
    PostCommand(std::make_shared<TouchOverlayShowCommand>(manager));
}

} // namespace Controls
