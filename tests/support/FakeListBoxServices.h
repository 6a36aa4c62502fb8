// The list box's services for tests: project texts "text N", 16-pixel lines and 8 pixels per
// character, no screen history.
#pragma once

#include <controls/ListBox.h>

#include <string>

namespace Halyard::Test {

class FakeListBoxServices final : public Controls::ListBoxServicesAbs
{
public:
    std::string GetProjectText(uint32_t id) const override { return "text " + std::to_string(id); }
    float GetLineHeight(int32_t) const override { return lineHeight; }
    float GetTextWidth(int32_t, const std::string& text) const override
    {
        return 8.0f * static_cast<float>(text.size());
    }
    PreviousScreenStack* GetScreenHistory() const override { return nullptr; }

    float lineHeight = 16;
};

} // namespace Halyard::Test
