// The list box's view of the runtime: project texts, font metrics and the screen history.
#pragma once

#include <controls/ListBox.h>

#include <functional>

class Runtime;
class RootVisualization;

class RuntimeListBoxServices final : public Controls::ListBoxServicesAbs
{
public:
    RuntimeListBoxServices(Runtime& runtime, std::function<RootVisualization*()> root);

    std::string GetProjectText(uint32_t id) const override;
    float GetLineHeight(int32_t font) const override;
    float GetTextWidth(int32_t font, const std::string& text) const override;
    PreviousScreenStack* GetScreenHistory() const override;

private:
    Runtime& m_Runtime;
    std::function<RootVisualization*()> m_Root;
};
