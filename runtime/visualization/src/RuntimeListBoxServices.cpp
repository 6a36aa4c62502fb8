/*
 * Gives list boxes their project texts, font measurements and the screen history. Nothing is
 * cached: the graphics facade and the root are looked up on each call.
 */
#include <visualization/RuntimeListBoxServices.h>

#include <visualization/RootVisualization.h>

#include <app/Runtime.h>
#include <render/GraphicsFacade.h>

RuntimeListBoxServices::RuntimeListBoxServices(Runtime& runtime,
                                               std::function<RootVisualization*()> root)
    : m_Runtime(runtime), m_Root(std::move(root))
{}

std::string RuntimeListBoxServices::GetProjectText(uint32_t id) const
{
    return m_Runtime.GetText(id);
}

float RuntimeListBoxServices::GetLineHeight(int32_t font) const
{
    // Before the facade is installed the height is 0, so a caller that divides by it must test for
    // that.
    return Rnd::GraphicsFacade::IsInstalled()
               ? Rnd::GraphicsFacade::Fnt().GetLineHeight(static_cast<FontResource_t>(font))
               : 0.0f;
}

float RuntimeListBoxServices::GetTextWidth(int32_t font, const std::string& text) const
{
    return Rnd::GraphicsFacade::IsInstalled()
               ? Rnd::GraphicsFacade::Fnt().GetTextWidth(static_cast<FontResource_t>(font), text)
               : 0.0f;
}

PreviousScreenStack* RuntimeListBoxServices::GetScreenHistory() const
{
    // Both an empty lookup function and a missing root give null; the stack itself stays the
    // property of the root.
    RootVisualization* root = m_Root ? m_Root() : nullptr;
    return root != nullptr ? &root->GetPreviousScreenStack() : nullptr;
}
