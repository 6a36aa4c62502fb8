/*
 * Checks the small controls through the button fixture: touches go through the root's hit test,
 * actions write into a shared log, and a local clock notifies the display that observes it. The
 * common concern is what a control must leave alone: a clear group takes no touches, an empty text
 * draws nothing, and a hidden display ignores the clock. The last test checks which values count
 * as limits of their type.
 */
#include "ButtonFixture.h"

#include <controls/SmallControls.h>
#include <controls/TagValue.h>

#include <tags/NumericValue.h>

#include <services/DateTime.h>

#include <limits>

namespace Halyard::Test {
namespace {

using SmallControlTest = ButtonTest;

TEST_F(SmallControlTest, ClearGroupDrawsNothingAndPassesTouchesOn)
{
    // The alpha byte of the colour is 0, which makes the group clear: a touch beside the child
    // falls through to the root, while the child inside still gets its own. The second group has
    // alpha 0xFF, so it draws and takes touches.
    auto* clear = new Controls::GroupControl(&root, &host, 0, 0, 400, 300, 0x00FFFFFFu);
    auto* child = new Controls::Button(clear, &host, Head(), BindingOf(TagAt(0)));
    child->SetReleaseAction(std::make_unique<LogAction>(actions, "child"));
    EXPECT_FALSE(clear->DoDraw());
    EXPECT_EQ(root.HitTest(300, 200), &root) << "the group itself takes no touch";
    EXPECT_EQ(root.HitTest(50, 30), child);
    Down();
    Up();
    EXPECT_EQ(actions, std::vector<std::string>{"child"});

    auto* filled = new Controls::GroupControl(&root, &host, 400, 0, 400, 300, 0xFF102030u);
    EXPECT_TRUE(filled->DoDraw());
    EXPECT_EQ(root.HitTest(600, 200), filled);
}

TEST_F(SmallControlTest, TextControlOfWidthZeroDrawsNothing)
{
    Controls::TextFormatRecord format;
    // Left and right edge are both 10. The text is still stored; only the drawing is skipped.
    auto* text = new Controls::TextControl(&root, CGUIRect(10, 10, 10, 40), format);
    text->SetText("zero");
    EXPECT_FALSE(text->DoDraw());
    EXPECT_EQ(text->GetTextElement()->GetText(), "zero");
    EXPECT_TRUE(text->IsPassThrough());
}

TEST_F(SmallControlTest, DateTimeDisplayObservesOnlyWhileShown)
{
    Tiller::Utility::DateTime clock(5, 4, 3, 2, 1, 2020);
    auto* display = new Controls::DateTimeDisplay(&root, &host, Head(1011), &clock);
    display->SetStateSize(1);
    display->AddStateElement(
        std::make_unique<Controls::TextElement>(display, nullptr, Controls::TextFormatRecord{}));
    display->SelectState(0);
    // Installing the action already fills the text element, so the element has to exist and its
    // state be selected before this line.
    display->SetValueChangeAction(
        std::make_unique<Controls::DateTimeTextAction>(display, "hh:mm:ss"));
    auto* text = dynamic_cast<Controls::TextElement*>(display->GetStateElement(0));
    const std::string first = text->GetText();
    EXPECT_EQ(first, clock.Format("hh:mm:ss"));

    display->OnScreenShownHook();
    clock.SetSecond(9);
    clock.NotifyObservers();
    EXPECT_EQ(text->GetText(), clock.Format("hh:mm:ss"));
    EXPECT_NE(text->GetText(), first);

    display->OnScreenHiddenHook();
    const std::string hidden = text->GetText();
    clock.SetSecond(30);
    clock.NotifyObservers();
    EXPECT_EQ(text->GetText(), hidden);
    // The notification after the delete must find no trace of the display, otherwise the clock
    // would call into a destroyed object.
    delete display;
    clock.NotifyObservers();
}

TEST_F(SmallControlTest, IsTypeLimit)
{
    struct Case
    {
        const char* name;
        Tag::Value::OwnedPtr value;
        bool limit;
    };
    // Only the 64-bit integers and double have limits here; the int32 maximum is an ordinary
    // value. For double the lower limit is the smallest positive normal number, not the most
    // negative one.
    Case cases[] = {
        {"uint64 zero", Tag::Value::Create<uint64_t>(0), true},
        {"uint64 max", Tag::Value::Create<uint64_t>(std::numeric_limits<uint64_t>::max()), true},
        {"uint64 other", Tag::Value::Create<uint64_t>(1), false},
        {"int64 min", Tag::Value::Create<int64_t>(std::numeric_limits<int64_t>::min()), true},
        {"int64 max", Tag::Value::Create<int64_t>(std::numeric_limits<int64_t>::max()), true},
        {"int64 zero", Tag::Value::Create<int64_t>(0), false},
        {"double smallest normal", Tag::Value::Create<double>(2.2250738585072014e-308), true},
        {"double max", Tag::Value::Create<double>(1.7976931348623157e308), true},
        {"double lowest", Tag::Value::Create<double>(-1.7976931348623157e308), false},
        {"int32 max", Tag::Value::Create<int32_t>(std::numeric_limits<int32_t>::max()), false},
        {"string", Tag::Value::CreateString("0", 4), false},
    };
    // Not const, because each value is moved into its binding and its case is empty afterwards.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tag::ValueFormatter binding(std::move(c.value), 0);
        EXPECT_EQ(TagValue::IsTypeLimit(binding), c.limit);
    }
}

} // namespace
} // namespace Halyard::Test
