#include "ButtonFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/BorderElement.h>
#include <controls/ItemActions.h>
#include <controls/KeyboardActions.h>
#include <controls/StateButton.h>
#include <controls/TextElement.h>
#include <controls/ValueButton.h>

#include <tags/NumericValue.h>

#include <kit/GfxWrapRec.h>

#include <cmath>
#include <limits>

namespace Halyard::Test {
namespace {

class ValueFieldTest : public ButtonTest
{
protected:
    // States of a border and a text each, as the item reader adds them.
    static void AddStates(Controls::Button& button, uint32_t count)
    {
        button.SetStateSize(2);
        for (uint32_t i = 0; i < count; ++i) {
            button.AddStateElement(
                std::make_unique<Controls::BorderElement>(&button, nullptr, 0xFF00FF00u, 0, false));
            button.AddStateElement(std::make_unique<Controls::TextElement>(
                &button, nullptr, Controls::TextFormatRecord{}));
        }
    }
    static std::string ShownText(const Controls::Button& button, uint32_t state)
    {
        auto* text = dynamic_cast<Controls::TextElement*>(button.GetStateElement(state));
        return text != nullptr ? text->GetText() : "<none>";
    }
    // A state button over the value, with three states and its redraw action.
    Controls::StateButtonBase* MakeStateButton(Tag::Value* value, uint32_t states = 3,
                                               uint16_t type = 1005)
    {
        auto made = Controls::CreateStateButton(&root, &host, Head(type), BindingOf(value));
        if (!made)
            return nullptr;
        Controls::StateButtonBase* button = made.release();
        AddStates(*button, states);
        button->SetValueChangeAction(std::make_unique<Controls::RedrawAction>(button));
        return button;
    }
    template <class T> Tag::NumericValue<T>* Put(uint32_t index, T initial, T low, T high)
    {
        auto value = Tag::Value::Create<T>(initial);
        auto* numeric = dynamic_cast<Tag::NumericValue<T>*>(value.Get());
        numeric->SetLowLimit(low);
        numeric->SetHighLimit(high);
        Tag::ValueManager::Instance()->SetValue(FirstTag + index, std::move(value));
        return numeric;
    }
};

template <class T> struct LimitCase
{
    const char* name;
    T low;
    T high;
    T value;
    uint32_t state;
};

TEST_F(ValueFieldTest, StateFollowsTheLimitsForEveryType)
{
    const auto check = [this](auto cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto* value = Put(2, c.value, c.low, c.high);
            Controls::StateButtonBase* button = MakeStateButton(value);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetCurrentState(), c.state);
            delete button;
        }
    };
    using I8 = LimitCase<signed char>;
    check(std::vector<I8>{{"int8 above", 10, 20, 21, 0},
                          {"int8 at the upper limit", 10, 20, 20, 1},
                          {"int8 at the lower limit", 10, 20, 10, 1},
                          {"int8 below", 10, 20, 9, 2}});
    check(std::vector<LimitCase<short>>{{"int16 negative below", -5, 5, -6, 2}});
    check(std::vector<LimitCase<int>>{{"int32 within", -5, 5, 0, 1}});
    check(std::vector<LimitCase<int64_t>>{{"int64 at its upper limit", 0,
                                           std::numeric_limits<int64_t>::max(),
                                           std::numeric_limits<int64_t>::max(), 1}});
    check(std::vector<LimitCase<unsigned char>>{{"uint8 top bit", 0, 5, 0x80, 0}});
    check(std::vector<LimitCase<unsigned short>>{{"uint16 top bit", 0, 5, 0x8000, 0}});
    check(std::vector<LimitCase<unsigned int>>{{"uint32 top bit", 0, 5, 0x80000000u, 0}});
    check(std::vector<LimitCase<uint64_t>>{{"uint64 top bit", 0, 5, uint64_t{1} << 63, 0}});
    check(std::vector<LimitCase<float>>{{"float NaN", 0, 1, std::nanf(""), 1},
                                        {"float above", 0, 1, 1.5f, 0}});
    check(std::vector<LimitCase<double>>{{"double NaN", 0, 1, std::nan(""), 1},
                                         {"double below", 0, 1, -0.5, 2}});
    check(std::vector<LimitCase<bool>>{{"bool", false, false, true, 1}});
}

TEST_F(ValueFieldTest, NoStateButtonForOtherTypes)
{
    Tag::ValueManager::Instance()->SetValue(FirstTag + 2, Tag::Value::CreateString("x", 8));
    EXPECT_EQ(Controls::CreateStateButton(&root, &host, Head(1005), BindingOf(TagAt(2))), nullptr);
    EXPECT_EQ(Controls::CreateStateButton(&root, &host, Head(1005), nullptr), nullptr);
}

TEST_F(ValueFieldTest, UpperLimitTagReevaluatesAndMaximumTagDoesNot)
{
    auto* limit = Put<int>(3, 10, -100, 100);
    auto* maximum = Put<int>(4, 1000, -100, 2000);
    auto* value = Put<int>(2, 8, 0, 0);
    value->GetLimits().highLimit.Bind(*limit);
    value->GetLimits().maximum.Bind(*maximum);
    Controls::StateButtonBase* button = MakeStateButton(value);
    EXPECT_EQ(button->GetCurrentState(), 1u);
    EXPECT_EQ(host.CountFor(limit), 1u);
    EXPECT_EQ(host.CountFor(maximum), 1u);

    limit->Set(5);
    button->OnValueChanged(limit->GetData());
    EXPECT_EQ(button->GetCurrentState(), 0u);

    // A change of the maximum tag alone does not run the state update.
    button->SelectState(2);
    maximum->Set(1500);
    button->OnValueChanged(maximum->GetData());
    EXPECT_EQ(button->GetCurrentState(), 2u);

    delete button;
    EXPECT_EQ(host.CountFor(limit), 0u);
    EXPECT_EQ(host.CountFor(maximum), 0u);
}

TEST_F(ValueFieldTest, TwoStateGroupsKeepTheLastLook)
{
    auto* value = Put<int>(2, 5, 0, 10);
    Controls::StateButtonBase* button = MakeStateButton(value, 2);
    EXPECT_EQ(button->GetCurrentState(), 1u);
    EXPECT_EQ(ShownText(*button, 1), "5");
    value->Set(-3);
    button->OnValueChanged(value->GetData());
    EXPECT_EQ(button->GetCurrentState(), 1u);
    EXPECT_EQ(ShownText(*button, 1), "5");
    value->Set(30);
    button->OnValueChanged(value->GetData());
    EXPECT_EQ(button->GetCurrentState(), 0u);
    EXPECT_EQ(ShownText(*button, 0), "30");
}

TEST_F(ValueFieldTest, FrameRateFieldSkipsTheFrameItCauses)
{
    auto* frameRate = Put<int>(2, 40, 0, 100);
    auto* other = Put<int>(3, 40, 0, 100);
    services.frameRateValue = frameRate;
    services.Install();
    Controls::StateButtonBase* shown = MakeStateButton(frameRate);
    EXPECT_EQ(services.visualization.frameSkips, 1);
    frameRate->Set(41);
    shown->OnValueChanged(frameRate->GetData());
    EXPECT_EQ(services.visualization.frameSkips, 2);
    MakeStateButton(other);
    EXPECT_EQ(services.visualization.frameSkips, 2);
}

TEST_F(ValueFieldTest, StateButtonKeyboards)
{
    auto* value = Put<int>(2, 5, 0, 10);
    Controls::StateButtonBase* display = MakeStateButton(value, 3, 1004);
    display->SetReleaseAction(std::make_unique<Controls::QueuedKeyboardAction>(display, 65010));
    Down();
    Up();
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(services.visualization.openKeyboard, Controls::NoKeyboard)
        << "item type 1004 never opens a keyboard";
    delete display;

    Controls::StateButtonBase* input = MakeStateButton(value, 3, 1005);
    input->SetReleaseAction(
        std::make_unique<Controls::QueuedKeyboardAction>(input, Controls::NoKeyboard));
    Down();
    Up();
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(services.visualization.openKeyboard, Controls::NoKeyboard);
    input->SetReleaseAction(std::make_unique<Controls::QueuedKeyboardAction>(input, 65010));
    Down();
    Up();
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(services.visualization.openKeyboard, 65010);
}

TEST_F(ValueFieldTest, KeyboardBindingIsShownWhileOpen)
{
    auto* value = Put<int>(2, 5, 0, 10);
    Controls::StateButtonBase* button = MakeStateButton(value);
    Tag::ValueFormatter edit(Tag::Value::Create<int>(77), 0);
    button->BindingHook(&edit);
    button->RunValueChangeAction();
    EXPECT_EQ(ShownText(*button, 1), "77");
    button->BindingHook();
    EXPECT_EQ(ShownText(*button, 1), "5");
}

class ValueButtonTest : public ValueFieldTest
{
protected:
    Controls::ValueButton* MakeValueButton(Tag::Value* value, uint16_t keyboard,
                                           bool password = false)
    {
        auto binding = BindingOf(value);
        if (password)
            Controls::SetPasswordDisplay(*binding, true);
        auto* button =
            new Controls::ValueButton(&root, &host, Head(1010), std::move(binding), keyboard);
        AddStates(*button, 1);
        button->SelectState(0);
        button->SetReleaseAction(std::make_unique<Controls::KeyboardAction>(button, keyboard, 0));
        button->SetValueChangeAction(std::make_unique<Controls::ValueTextAction>(button));
        return button;
    }
};

TEST_F(ValueButtonTest, StringTagShowsItsTextAndOpensTheTextKeyboard)
{
    Tag::ValueManager::Instance()->SetValue(FirstTag + 2, Tag::Value::CreateString("Pump", 16));
    Controls::ValueButton* button = MakeValueButton(TagAt(2), 65011);
    EXPECT_EQ(ShownText(*button, 0), "Pump");
    Down();
    Up();
    EXPECT_EQ(services.visualization.openKeyboard, 65011);
    EXPECT_EQ(services.visualization.keyboardBinding, button->GetBinding());
    EXPECT_TRUE(button->IsEditTarget());

    // A second click closes the keyboard instead of opening another.
    Down();
    Up();
    EXPECT_EQ(services.visualization.openKeyboard, Controls::NoKeyboard);
    EXPECT_FALSE(button->IsEditTarget());
    EXPECT_EQ(services.log,
              (std::vector<std::string>{"keyboard 65011", "close keyboard 0 1156 65535"}));
}

TEST_F(ValueButtonTest, PasswordIsMaskedAndMarkedSensitive)
{
    Tag::ValueManager::Instance()->SetValue(FirstTag + 2, Tag::Value::CreateString("s3cret", 16));
    Controls::ValueButton* button = MakeValueButton(TagAt(2), 65011, true);
    EXPECT_EQ(ShownText(*button, 0), "******");
    EXPECT_TRUE(TagAt(2)->HasFlag(Tag::Value::Sensitive));
}

TEST_F(ValueButtonTest, NoKeyboardMeansDisplayOnly)
{
    Controls::ValueButton* button = MakeValueButton(TagAt(0), Controls::NoKeyboard);
    EXPECT_TRUE(button->IsDisplayOnly());
    Down();
    Up();
    button->RunAction(true);
    EXPECT_EQ(services.visualization.openKeyboard, Controls::NoKeyboard);
    EXPECT_TRUE(services.log.empty());
}

// Value fields on a kit wrapper that keeps the invalidated rectangles, drawn through the
// recording adaptor: what a frame leaves to redraw.
class ValueButtonRedrawTest : public ValueButtonTest
{
protected:
    void SetUp() override
    {
        ValueButtonTest::SetUp();
        CGfxWrap::SetInstance(&gfx);
    }
    void TearDown() override
    {
        ValueButtonTest::TearDown();
        CGfxWrap::ClearInstance(&gfx);
    }
    std::vector<CGUIRect> Damage() const { return gfx.GetInvalidatedRects(); }

    CGfxWrapRec gfx{800, 480};
    ScopedRecordingGraphics graphics;
};

TEST_F(ValueButtonRedrawTest, OnlyAChangedShownTextAsksForARedraw)
{
    Controls::ValueButton* first = MakeValueButton(TagAt(0), Controls::NoKeyboard);
    Controls::ValueButton* second = MakeValueButton(TagAt(1), Controls::NoKeyboard);
    second->SetRelPos(200, 10);
    root.InvalidateArea();
    ASSERT_TRUE(root.Redraw());
    ASSERT_FALSE(graphics.adaptor->calls.empty());
    // Drawing sets the texts' colours again: that is no change to show in the next frame.
    EXPECT_TRUE(Damage().empty());
    EXPECT_FALSE(root.Redraw());

    // The same value delivered again (a read cycle) shows the same text.
    Change(*first, 0, 0);
    EXPECT_TRUE(Damage().empty());

    Change(*first, 0, 42);
    EXPECT_EQ(ShownText(*first, 0), "42");
    EXPECT_EQ(Damage(), std::vector<CGUIRect>{first->GetAbsRect()});
    ASSERT_TRUE(root.Redraw());
    EXPECT_TRUE(Damage().empty());
    EXPECT_EQ(ShownText(*second, 0), "0");
}

} // namespace
} // namespace Halyard::Test
