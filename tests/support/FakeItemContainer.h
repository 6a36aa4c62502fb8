// A screen container for the item readers: a kit composite that takes the controls, and a record
// of what the list reader handed it (head properties, displayable texts, registered controls).
#pragma once

#include "support/FakeSubscriptionHost.h"

#include <screens/ItemContainer.h>

#include <kit/GUICompositeObject.h>
#include <tags/DisplayTextTokens.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

class FakeItemContainer final : public Items::ItemContainerAbs
{
public:
    explicit FakeItemContainer(uint16_t screenId = 1) : screenId(screenId) {}
    // The controls go before the tags they observe.
    ~FakeItemContainer() override { kit.RemoveAllObjects(); }

    CGUICompositeObject* GetKitObject() override { return &kit; }
    Controls::SubscriptionHostAbs* GetSubscriptionHost() override { return &host; }
    uint16_t GetScreenId() const override { return screenId; }
    void SetName(const std::string& text) override { name = text; }
    void SetListWord(uint32_t word) override { listWord = word; }
    void SetListFlag(bool flag) override { listFlag = flag; }
    void SetPropertyWord(int index, uint16_t word) override { propertyWords.at(index - 1) = word; }
    void SetFirstTimeout(uint16_t minutes) override { firstTimeout = minutes; }
    void SetSecondTimeout(uint16_t minutes) override { secondTimeout = minutes; }
    void SetTimeoutScreen(uint16_t screen) override { timeoutScreen = screen; }
    void AddDisplayText(size_t index, Tag::DisplayTextTokens tokens) override
    {
        texts.emplace_back(index, std::move(tokens));
    }
    void RegisterControl(uint16_t itemType, Controls::ControlBase* control) override
    {
        registered.emplace_back(itemType, control);
    }
    void NoteBoundValue(Tag::Value* value) override { boundValues.push_back(value); }

    // The registered controls of one item type, in registration order.
    std::vector<Controls::ControlBase*> OfType(uint16_t itemType) const
    {
        std::vector<Controls::ControlBase*> controls;
        for (const auto& [type, control] : registered)
            if (type == itemType)
                controls.push_back(control);
        return controls;
    }

    uint16_t screenId;
    FakeSubscriptionHost host;
    CGUICompositeObject kit{nullptr, CGUIRect(0, 0, 800, 480)};
    std::string name;
    uint32_t listWord = 0;
    bool listFlag = false;
    std::array<uint16_t, 4> propertyWords{};
    uint16_t firstTimeout = 0;
    uint16_t secondTimeout = 0;
    uint16_t timeoutScreen = 0;
    std::vector<std::pair<size_t, Tag::DisplayTextTokens>> texts;
    std::vector<std::pair<uint16_t, Controls::ControlBase*>> registered;
    std::vector<Tag::Value*> boundValues;
};

} // namespace Halyard::Test
