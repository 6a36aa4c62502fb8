// What a trend graph control reaches of the runtime, for tests: graph blocks and tags by id,
// project texts, the array tag table, the stored curve masks and the posted messages; plus a
// graph command button that records its binding and a menu button layout that records its call.
#pragma once

#include <trend/GraphControl.h>
#include <trend/GraphMenu.h>

#include <tags/NumericValue.h>

#include <kit/GUIObject.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

// Answers a graph control's lookups from public containers that a test fills beforehand, and keeps
// what the control writes back, masks and messages, where the test can read it. Construction
// passes the object to Install and destruction passes null, so the fake has to live as long as
// anything that reaches for the runtime, and two alive at once would get in each other's way. The
// menu layout fake is installed and withdrawn in the same manner, while the button is an ordinary
// kit object that a test creates directly.
class FakeGraphRuntime final : public Graphs::GraphRuntimeAbs
{
public:
    FakeGraphRuntime() { Install(this); }
    ~FakeGraphRuntime() override { Install(nullptr); }
    FakeGraphRuntime(const FakeGraphRuntime&) = delete;
    FakeGraphRuntime& operator=(const FakeGraphRuntime&) = delete;

    // The map keeps ownership and the caller gets a reference for changing the value later. Adding
    // other ids leaves that reference good, but adding the same id again replaces the held value,
    // so an earlier reference must not be used afterwards.
    template <typename T> Tag::Value& AddTag(std::uint32_t id, T initial)
    {
        tags[id] = Tag::Value::Create<T>(initial);
        return *tags[id];
    }

    Graphs::GraphBlock* FindGraphBlock(std::uint16_t id) override
    {
        auto found = blocks.find(id);
        return found == blocks.end() ? nullptr : found->second;
    }
    Tag::Value* FindTag(std::uint32_t id) override
    {
        auto found = tags.find(id);
        return found == tags.end() ? nullptr : &*found->second;
    }
    std::string GetText(std::uint32_t id) override
    {
        auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    const ArrayTable& GetArrayTagTable() override { return arrays; }
    std::uint32_t GetGraphMenuDelay() override { return menuDelay; }
    // An instance without a stored mask gives -1, which has all 32 bits set. A stored 0 comes back
    // as 0, so "nothing stored" and "no bits set" stay distinct.
    std::int32_t GetGraphActiveChart(std::uint16_t instance) override
    {
        auto found = masks.find(instance);
        return found == masks.end() ? -1 : found->second;
    }
    void SetGraphsActiveCharts(std::uint16_t instance, std::int32_t mask) override
    {
        masks[instance] = mask;
        // Counts writes of an unchanged mask too, so a test can tell a repeated write from none.
        ++maskWrites;
    }
    void PostError(const std::string& text) override { errors.push_back(text); }
    void PostTextWithDetail(const std::string& text, int number) override
    {
        // Shares the list with PostError: "Limit" with 5 is kept as "Limit 5".
        errors.push_back(text + " " + std::to_string(number));
    }
    bool IsWebProcess() override { return web; }
    bool IsPrintout(Controls::SubscriptionHostAbs*) override { return printout; }
    std::uint32_t GetMaximumArrayLength() override { return maximumArrayLength; }
    std::uint16_t GetListFontSize() override { return listFontSize; }
    FontResource_t GetListFont(std::uint16_t) override { return labelFont; }
    void ResolveTextFormat(const std::uint8_t*, FontResource_t& font,
                           std::uint32_t& colour) override
    {
        font = labelFont;
        colour = 0xFF000000u;
    }

    // Blocks are held as plain pointers and not owned, so the test keeps them alive; the tags
    // below are owned here.
    std::map<std::uint16_t, Graphs::GraphBlock*> blocks;
    std::map<std::uint32_t, Tag::Value::OwnedPtr> tags;
    std::map<std::uint32_t, std::string> texts;
    ArrayTable arrays;
    std::map<std::uint16_t, std::int32_t> masks;
    std::vector<std::string> errors;
    std::uint32_t menuDelay = 300;
    std::uint32_t maximumArrayLength = 0xFFFF;
    std::uint16_t listFontSize = 12;
    FontResource_t labelFont = 0;
    int maskWrites = 0;
    bool web = false;
    bool printout = false;
};

class FakeGraphButton final : public CGUIObject, public Graphs::GraphCommandButtonAbs
{
public:
    explicit FakeGraphButton(CGUICompositeObject* parent = nullptr)
        : CGUIObject(parent, CGUIRect(0, 0, 10, 10))
    {}
    void BindGraphValue(std::uint16_t c, std::shared_ptr<Tag::Value> v, std::uint32_t p) override
    {
        code = c;
        value = std::move(v);
        parameter = p;
        ++bindings;
    }
    CGUIObject* GetKitObject() override { return this; }
    void OnGraphValuesChanged() override
    {
        // A notice that arrives before a value is bound leaves no entry, so the length of shown
        // can be less than the number of notices.
        if (value)
            shown.push_back(value->AsUInt64());
    }

    std::uint16_t code = 0;
    std::shared_ptr<Tag::Value> value;
    std::uint32_t parameter = 0;
    int bindings = 0;
    // The bound value at each notice that the graph's values changed.
    std::vector<std::uint64_t> shown;
};

class FakeGraphMenuButtons final : public Graphs::GraphMenuButtonsAbs
{
public:
    FakeGraphMenuButtons() { Install(this); }
    ~FakeGraphMenuButtons() override { Install(nullptr); }
    FakeGraphMenuButtons(const FakeGraphMenuButtons&) = delete;
    FakeGraphMenuButtons& operator=(const FakeGraphMenuButtons&) = delete;

    void LayoutButtons(Graphs::GraphMenu&, float bottomMargin) override
    {
        margins.push_back(bottomMargin);
    }
    std::vector<float> margins;
};

} // namespace Halyard::Test
