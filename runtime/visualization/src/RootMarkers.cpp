// The root's overlay markers with the focus they take and give back.
#include <visualization/RootVisualization.h>

#include <visualization/VisualizationServices.h>

#include <screens/Keyboard.h>

#include <kit/GUI.h>

namespace {

bool LiesIn(const CGUIObject* object, const CGUIObject& area)
{
    for (const CGUIObject* at = object; at != nullptr; at = at->GetParent()) {
        if (at == &area) {
            return true;
        }
    }
    return false;
}

} // namespace

void RootVisualization::GuardMarkerFocus()
{
    CGUI* gui = CGUI::Instance();
    if (gui == nullptr) {
        m_MarkerFocus = CGUIObjectHandle();
        return;
    }
    // While a keyboard is open its control had the focus and its key the press, else the input
    // target's.
    Screens::ScreenAbs* target = GetTopKeyboard();
    if (target == nullptr) {
        target = GetInputTarget();
    }
    CGUIObject* focused = gui->GetFocusedObject();
    if (target == nullptr) {
        m_MarkerFocus = CGUIObjectHandle(focused);
        return;
    }
    m_MarkerFocus = CGUIObjectHandle(LiesIn(focused, target->GetObject()) ? focused : nullptr);
    // The marker takes the input: a press in progress there ends first.
    ReleasePressedButtons(*target);
}

OverlayMarker& RootVisualization::ShowMarker(uint16_t id, const CGUIRect& rect, bool fit)
{
    CGUI* gui = CGUI::Instance();
    if (!m_MarkerFocus) {
        GuardMarkerFocus();
    }
    const bool known = m_Markers.Find(id) != nullptr;
    OverlayMarker& marker = m_Markers.Show(id, rect, fit);
    if (!known && fit && gui != nullptr) {
        gui->AddInputRoot(&marker);
    }
    return marker;
}

bool RootVisualization::MoveMarker(uint16_t id, float x, float y)
{
    OverlayMarker* marker = m_Markers.Find(id);
    if (marker == nullptr) {
        return false;
    }
    marker->GetButton().InvalidateArea();
    m_Markers.Move(id, x, y);
    marker->GetButton().InvalidateArea();
    return true;
}

void RootVisualization::ReleaseMarker(uint16_t id)
{
    if (m_MarkerFocus) {
        CGUIObjectHandle focus = *m_MarkerFocus;
        m_MarkerFocus.reset();
        m_Services.PostDeferred([focus] {
            CGUI* gui = CGUI::Instance();
            if (CGUIObject* object = focus.Get(); gui != nullptr && object != nullptr) {
                gui->SetFocus(object);
            }
        });
    }
    m_Markers.Release(id);
}
