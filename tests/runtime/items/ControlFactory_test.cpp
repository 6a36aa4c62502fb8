// The control factory with every service of a running project: a screen with one item of every
// type builds real controls (only the media types keep stand-ins), the screen button follows its
// screen, navigation and printer command items reach their container and printer, and the help
// screen is filled from the opener's request.
#include "ItemsFixture.h"

#include "ScreenJson.h"
#include "support/ControlTreeDump.h"
#include "support/FakeAlarmListHost.h"
#include "support/FakeAlarmService.h"
#include "support/FakeControlServices.h"
#include "support/FakeGraphRuntime.h"
#include "support/FakeHelpSources.h"
#include "support/FakeListBoxServices.h"
#include "support/FakePrinterSelection.h"
#include "support/FakeRecipeControlServices.h"
#include "support/FakeScreenRoot.h"
#include "support/SystemMessageRecorder.h"

#include <controls/Button.h>
#include <controls/HelpScreen.h>
#include <controls/Slider.h>
#include <controls/SubScreenContainer.h>

#include <app/RuntimeImpl.h>
#include <trend/GraphControl.h>

#include <kit/GUICommand.h>

#include <map>
#include <set>
#include <sstream>

using namespace Halyard::Test;
using namespace MgfTools;
namespace Type = ScreenFile::Type;

namespace {

// A body followed by count colour state appearances.
std::vector<uint8_t> WithColours(BodyBuilder body, size_t count)
{
    // Every state gets the same colour entry, so a record built here tells its states apart by
    // index, not by colour. A count of 2 appends two such entries to the end of the body.
    for (size_t i = 0; i < count; ++i)
        body.Colour({0xFF000000u, 0xFFFFFFFFu, 0});
    // The builder came in by value, so the entries appended above never reach a builder that the
    // caller still holds.
    return body.Take();
}

// Extends the base fixture's factory with the list and run creators, served by fakes that are
// members of this class. The creators get the addresses of these members, or lambdas that capture
// the fixture, so a test may change a fake after SetUp and the next screen it reads sees the
// change.
class ControlFactoryTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // The registries are static, shared by all tests of the process. Without these calls a
        // graph, container or waiting button from an earlier test could be found under the same
        // number here.
        Graphs::GraphControl::ClearButtonRegistry();
        Controls::SubScreenContainer::ClearPendingButtons();
        Controls::SubScreenContainer::ClearRegistry();
        Items::ListServices lists;
        // The alarm service is passed as a callable, unlike the plain pointers below; each call
        // yields the address of the fixture's fake.
        lists.alarmService = [this] { return &alarms; };
        lists.alarmHost = &alarmHost;
        lists.listBoxServices = &listBoxes;
        lists.recipeServices = &recipes;
        // The creators go into the inner factory that the fixture's factory wraps, and the second
        // registration below adds to the same one.
        Items::RegisterListCreators(factory.inner, lists);
        Items::RunServices run;
        run.runtime = &runtime;
        run.help = &help;
        // Returns the request as it is at the moment of the call. A test can thus change the help
        // number between two reads, as the help test does when it goes from 3 to 9.
        run.helpRequest = [this] { return request; };
        run.printer = &printer;
        Items::RegisterRunCreators(factory.inner, run);
        // Number 3 is the one in the fixture's default request, so a help screen finds an entry in
        // tests that are not about help as well. Tests that check the text point textId1 of this
        // entry to a text of their own.
        help.entries[3] = Controls::HelpEntry{};
        help.texts[0] = "Help";
    }
    void TearDown() override
    {
        // The controls must go while the fakes and the runtime still exist. The container belongs
        // to the base class, whose members are destroyed after those of this class, so without the
        // reset the controls would outlive the services they were built with.
        container.reset();
        Controls::SubScreenContainer::ClearPendingButtons();
        Controls::SubScreenContainer::ClearRegistry();
        Graphs::GraphControl::ClearButtonRegistry();
        // Runs the commands still queued in the process-wide handler, so that none is left for the
        // next test to execute.
        CGUICommandHandler::Instance().Execute();
        ItemsTest::TearDown();
    }
    // Builds a command item with one state. The function number selects the command and the first
    // parameter its target, such as container 50; the second parameter is 0. The byte after the
    // two parameters is 1 here and 2 in the two-state variant further down, in step with the
    // number of colour entries appended, and the two must be changed together.
    static ItemRecord CommandItem(uint16_t function, uint32_t first)
    {
        BodyBuilder body;
        body.U16(function).U8(1).U8(1).U32(first).U32(0).U8(1).U8(0).Zeros(2);
        return MakeItem(Type::CommandItem, 0, 0, WithColours(std::move(body), 1), 1);
    }

    // Declared first and so destroyed last among these members: a message posted while the others
    // go still finds its recorder.
    SystemMessageRecorder messages;
    FakeControlServices services;
    FakeGraphRuntime graphs;
    FakeAlarmService alarms;
    FakeAlarmListHost alarmHost;
    FakeListBoxServices listBoxes;
    // No recipe manager: the project has no recipes.
    FakeRecipeControlServices recipes{nullptr};
    FakeHelpSources help;
    FakePrinterSelection printer;
    // The real runtime, not a fake: the state test writes to the values it hands out and expects
    // the buttons to follow.
    RuntimeImpl runtime{false, false, false, false};
    Items::HelpRequest request{3, nullptr};
};

// The loop and the count after it need each other. The loop proves that each control found has the
// right class, but would pass with an empty container; the count proves that no type is absent.
TEST_F(ControlFactoryTest, EveryItemTypeBuildsItsControlAndOnlyMediaStandsIn)
{
    ASSERT_TRUE(ReadScreen(EveryItemTypeScreen(Tag0)));
    // All records must have registered a control before classes are compared, children of groups
    // and containers included.
    ASSERT_EQ(Registered(), EveryItemTypeRecordCount());
    // The class that each type's control must be (a part of its name, for the typed templates).
    const std::map<uint16_t, std::string> classes = {
        {Type::Line, "Controls::LineShape"},
        {Type::Rectangle, "Controls::RectangleShape"},
        {Type::RoundRectangle, "Controls::RectangleShape"},
        {Type::Ellipse, "Controls::EllipseShape"},
        {Type::Polygon, "Controls::PolygonShape"},
        {Type::Text, "Controls::TextControl"},
        {Type::Image, "Controls::ImageControl"},
        {Type::ScreenButton, "Controls::Button"},
        {Type::BitButton, "Controls::Button"},
        {Type::SwitchButton, "Controls::Button"},
        {Type::StateIndicator, "Controls::Button"},
        {Type::StateButton, "StateButton<"},
        {Type::StateButtonKeyboard, "StateButton<"},
        {Type::Bargraph, "Controls::Bargraph<"},
        {Type::TrendGraph, "Graphs::GraphControl"},
        {Type::AlarmList, "Controls::AlarmList"},
        {Type::ValueButton, "Controls::ValueButton"},
        {Type::DateTime, "Controls::DateTimeDisplay"},
        {Type::CommandButton, "Controls::Button"},
        {Type::HelpScreen, "Controls::HelpScreen"},
        {Type::Table, "Controls::TableControl"},
        {Type::Slider, "Controls::"},
        {Type::Gauge, "Controls::TypedGauge<"},
        {Type::PopupButton, "Controls::PopupButton"},
        {Type::SubScreen, "Controls::SubScreenContainer"},
        {Type::ListBox, "Controls::ListBox"},
        {Type::RecipeTable, "Controls::RecipeControl"},
        {Type::Group, "Controls::GroupControl"},
        {Type::TransitionButton, "Controls::Button"},
        {Type::CommandItem, "Controls::Button"},
        {Type::HtmlViewer, "Controls::HtmlViewer"},
    };
    const std::set<uint16_t> standIns = {Type::Webcam, Type::Video};
    std::set<uint16_t> seen;
    for (const auto& [type, control] : container->registered) {
        SCOPED_TRACE(type);
        seen.insert(type);
        const bool standIn = Items::StandInSettings(control) != nullptr;
        EXPECT_EQ(standIns.count(type) != 0, standIn) << ClassOf(*control);
        const auto expected = classes.find(type);
        // A type in neither table passes this point unchecked, but adds an element to the set of
        // types seen and so upsets the size comparison after the loop.
        if (expected != classes.end()) {
            // Searching for a part of the name keeps the table free of template arguments:
            // "StateButton<" matches whatever value type the control was built for.
            EXPECT_NE(ClassOf(*control).find(expected->second), std::string::npos)
                << ClassOf(*control);
        }
    }
    EXPECT_EQ(seen.size(), classes.size() + standIns.size());
    // The table asks no more of the slider than the Controls namespace, which nearly every control
    // would meet, so the cast checks the class itself.
    EXPECT_NE(dynamic_cast<Controls::Slider*>(container->OfType(Type::Slider).at(0)), nullptr);

    // The object tree names the same classes under the screen's kit object.
    std::string dump;
    // Each string looked for joins a number and a class name; 1013 is also the help screen's item
    // type in the JSON test below. Searching the whole dump leaves the depth and order of the tree
    // open.
    DumpKitTree(container->kit, dump);
    for (const char* line : {"1013 Controls::HelpScreen", "1020 Controls::SubScreenContainer",
                             "8 Controls::ImageControl", "1015 Items::StandInControl"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

TEST_F(ControlFactoryTest, TheScreenButtonOfTheScreenShownLooksPressed)
{
    // Two colour entries, because the button has two looks: state 0 while another screen is shown
    // and state 1 while its own target is.
    const auto screenButton = [](uint16_t target) {
        return MakeItem(Type::ScreenButton, 0, 0,
                        WithColours(BodyBuilder().U16(target).U8(0).Zeros(1), 2), 1);
    };
    // The fake container is screen 1.
    ASSERT_TRUE(ReadItems({screenButton(1), screenButton(2)}));
    // Controls are registered in record order, so index 0 is the button to screen 1 and index 1
    // the one to screen 2.
    auto* here = dynamic_cast<Controls::Button*>(container->registered.at(0).second);
    auto* there = dynamic_cast<Controls::Button*>(container->registered.at(1).second);
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(here->GetCurrentState(), 1u);
    EXPECT_EQ(there->GetCurrentState(), 0u);
    // Unlike the transition button, it stays usable.
    EXPECT_FALSE(here->IsForcedDisabled());
    // The button to the other screen must have something to run on release.
    EXPECT_NE(there->GetReleaseAction(), nullptr);

    // In a container other than a project screen (a pop-up), the root's current screen decides.
    FakeScreenRoot root;
    // With 2 as the current screen the results swap: target 1 now gives state 0 and target 2 gives
    // state 1. The indexes count afresh after the second read, and the pointers taken from the
    // first read are not used again.
    root.currentScreen = 2;
    ASSERT_TRUE(ReadItems({screenButton(1), screenButton(2)}));
    EXPECT_EQ(
        dynamic_cast<Controls::Button*>(container->registered.at(0).second)->GetCurrentState(), 0u);
    EXPECT_EQ(
        dynamic_cast<Controls::Button*>(container->registered.at(1).second)->GetCurrentState(), 1u);
}

TEST_F(ControlFactoryTest, NavigationButtonsReachTheirContainerBeforeAndAfterIt)
{
    // Container 50 hides the buttons that lead nowhere (button mode 2); two pages.
    ItemRecord pages =
        MakeItem(Type::SubScreen, 0, 0, BodyBuilder().U32(0).U8(0x40).Zeros(2).U8(2).Take());
    // Command items name their container by item number. MakeItem does not take one, so it is set
    // here to match the 50 in the command items.
    pages.head.itemNumber = 50;
    // The pages are groups: the container takes them as its sub-screens.
    const ItemRecord page =
        MakeItem(Type::Group, 0, 0, BodyBuilder().U32(0x00FFFFFF).U16(0).Zeros(2).Take());
    // Index 0 is read before container 50 exists and has to wait for it; index 4 finds it
    // registered already. Indexes 2 and 3 are the two pages, and index 5 names container 51, which
    // is not in the list. Moving a record changes the indexes used below.
    ASSERT_TRUE(ReadItems(
        {CommandItem(4609, 50), pages, page, page, CommandItem(4608, 50), CommandItem(4611, 51)}));
    auto* box = Controls::SubScreenContainer::Find(50);
    ASSERT_NE(box, nullptr);
    // A wrong index makes at() throw, while a control of another class gives null.
    const auto button = [&](size_t index) {
        return dynamic_cast<Controls::Button*>(container->registered.at(index).second);
    };
    ASSERT_NE(button(0), nullptr);
    // Puts the container on a known page first, since the visibility of both buttons depends on
    // the page shown.
    box->FirstSubScreen(true);
    // At the first page: back is hidden, forward shown; another container's button untouched.
    EXPECT_TRUE(button(0)->IsInvisible());
    EXPECT_FALSE(button(4)->IsInvisible());
    EXPECT_FALSE(button(5)->IsInvisible());
    // Of two pages the last is the second. Function 4609 now has a page to go back to and 4608
    // leads nowhere, so the two buttons swap their visibility.
    box->LastSubScreen();
    EXPECT_FALSE(button(0)->IsInvisible());
    EXPECT_TRUE(button(4)->IsInvisible());
}

TEST_F(ControlFactoryTest, ThePrinterSelectionShowsAndOpensThePrinter)
{
    ASSERT_TRUE(ReadItems({CommandItem(800, 0)}));
    auto* button = dynamic_cast<Controls::Button*>(container->registered.at(0).second);
    ASSERT_NE(button, nullptr);
    // Compared by address: the button has to show the fake's own name object, not a copy of its
    // text.
    EXPECT_EQ(button->GetBinding(), &printer.name);
    EXPECT_NE(dynamic_cast<Controls::SelectionAction*>(button->GetReleaseAction()), nullptr);
    // The test never presses the button. Opening the printer is left to the command handler, so
    // the queue has to run before the list of opened printers is checked, and that list must hold
    // exactly one name.
    CGUICommandHandler::Instance().Execute();
    EXPECT_EQ(printer.opened, std::vector<std::string>{"Office"});
}

// Command items of the alarm lists, the user logger and the language show the runtime's state
// value, or whether the language is theirs, as their state.
TEST_F(ControlFactoryTest, StateAndLanguageItemsFollowTheRuntimesValues)
{
    // The same record layout as CommandItem, but with two states and two colour entries, so that
    // state 1 exists to be switched to.
    const auto twoStates = [](uint16_t function, uint32_t first) {
        BodyBuilder body;
        body.U16(function).U8(1).U8(1).U32(first).U32(0).U8(2).U8(0).Zeros(2);
        return MakeItem(Type::CommandItem, 0, 0, WithColours(std::move(body), 2), 1);
    };
    // One step of the test: set is written to value, and state is what the button of that function
    // must show afterwards.
    struct Case
    {
        uint16_t function;
        Tag::Value* value;
        uint8_t set;
        uint32_t state;
    };
    const Case cases[] = {
        {13, runtime.GetAlarmListStateValue3(), 1, 1},
        {14, runtime.GetAlarmPriorityValue(), 1, 1},
        {20, runtime.GetAlarmListStateValue1(), 1, 1},
        {137, runtime.GetAlarmListStateValue2(), 1, 1},
        {4096, runtime.GetUserLoggerActiveValue(), 1, 1},
        {4096, runtime.GetUserLoggerActiveValue(), 5, 0}, // no such state: it stays
        {612, runtime.GetLanguageValue(), 3, 1},          // the item's language
        {612, runtime.GetLanguageValue(), 2, 0},          // another one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // All six values belong to the fixture's runtime and keep what the previous case wrote.
        // The first user logger case leaves a 1, for example; without the reset the next one would
        // not start from state 0 as checked below.
        for (Tag::Value* value :
             {runtime.GetAlarmListStateValue1(), runtime.GetAlarmListStateValue2(),
              runtime.GetAlarmListStateValue3(), runtime.GetAlarmPriorityValue(),
              runtime.GetUserLoggerActiveValue(), runtime.GetLanguageValue()})
            value->Set(uint8_t{0});
        // All functions get the same parameter. For 612 its low byte is the item's language: 3
        // matches the value 3 and gives state 1, while the value 2 gives state 0.
        ASSERT_TRUE(ReadItems({twoStates(c.function, 0x0103)}));
        auto* button = dynamic_cast<Controls::Button*>(container->registered.at(0).second);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetValueChangeAction(), nullptr);
        EXPECT_EQ(button->GetCurrentState(), 0u);
        c.value->Set(c.set);
        // The change is passed to the button by hand, so the result does not depend on when a
        // changed value would be reported to it.
        button->OnValueChanged(c.value->GetData());
        // The button has states 0 and 1. A value of 5 is neither wrapped nor cut down to 1; the
        // button keeps state 0.
        EXPECT_EQ(button->GetCurrentState(), c.state);
    }
}

TEST_F(ControlFactoryTest, TheHelpScreenShowsTheOpenersHelpNumber)
{
    const auto helpItem = [](uint8_t scrollBar, uint16_t kind) {
        return MakeItem(Type::HelpScreen, 0, 0,
                        BodyBuilder().U8(scrollBar).Zeros(1).U16(kind).Text({}).Take());
    };
    // The text is reached in two steps: help number 3 selects the entry, whose textId1 of 7
    // selects "Open the valve".
    help.texts[7] = "Open the valve";
    help.entries[3].textId1 = 7;
    ASSERT_TRUE(ReadItems({helpItem(1, 1)}));
    auto* screen = dynamic_cast<Controls::HelpScreen*>(container->registered.at(0).second);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsInvalid());
    // The kind comes from the record, not from the help entry; the second read below passes 0 for
    // it.
    EXPECT_EQ(screen->GetKind(), 1);
    ASSERT_NE(screen->GetText(), nullptr);
    EXPECT_EQ(screen->GetText()->GetTextElement()->GetText(), "Open the valve");

    // A help number without an entry: the message, and a help screen without content.
    request.help = 9;
    // The read still succeeds: a help number without an entry spoils its own control, not the
    // whole list.
    ASSERT_TRUE(ReadItems({helpItem(0, 0)}));
    screen = dynamic_cast<Controls::HelpScreen*>(container->registered.at(0).second);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsInvalid());
    EXPECT_EQ(messages.Texts().back(), Controls::HelpScreen::InvalidText);
}

TEST_F(ControlFactoryTest, JsonHelpAndSliderRecordsBuildTheirControls)
{
    // A body is a list of parts laid one after another, so the text part follows the help part
    // just as in the byte-built record of the test above. JSON has no hexadecimal numbers;
    // 4278190080 is 0xFF000000, the colour used by the other helpers.
    std::istringstream in(R"({"items": [
        {"type": 1013, "rect": [0, 0, 200, 100],
         "body": [{"help": {"scrollBar": 1, "kind": 1}}, {"text": {"alignment": 0}}]},
        {"type": 1016, "rect": [0, 0, 200, 40], "appearance": 1,
         "body": [{"slider": {"tag": 100, "orientation": 2, "minimum": -10, "maximum": 10}},
                  {"colour": {"colour1": 4278190080}}]}]})");
    ScreenDescription screen;
    std::string error;
    ASSERT_TRUE(ParseScreenJson(in, screen, error)) << error;
    // The JSON record carries no help number. As before, the number comes from the fixture's
    // request, which is still 3.
    help.texts[7] = "Open the valve";
    help.entries[3].textId1 = 7;
    ASSERT_TRUE(ReadScreen(screen));
    auto* screenHelp =
        dynamic_cast<Controls::HelpScreen*>(container->OfType(Type::HelpScreen).at(0));
    ASSERT_NE(screenHelp, nullptr);
    EXPECT_EQ(screenHelp->GetKind(), 1);
    ASSERT_NE(screenHelp->GetText(), nullptr);
    EXPECT_EQ(screenHelp->GetText()->GetTextElement()->GetText(), "Open the valve");
    // The cast also checks the value type: tag 100 must resolve to the fixture's first tag, a
    // 32-bit integer, and the slider has to be built for that type.
    auto* slider =
        dynamic_cast<Controls::TypedSlider<int32_t>*>(container->OfType(Type::Slider).at(0));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetBinding()->GetValue(), TagAt(0));
    // A negative bound shows that the minimum keeps its sign on the way from JSON through the
    // record to the control.
    EXPECT_EQ(slider->GetRangeMinimum(), -10);
    EXPECT_EQ(slider->GetRangeMaximum(), 10);
    EXPECT_EQ(slider->GetKnob().GetElementCount(), 1u);
}

} // namespace
