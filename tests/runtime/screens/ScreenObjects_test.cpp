// Screen objects: the show / hide / release sequence, the control registry, the subscriptions of
// their controls, tag groups and the background.
#include "ScreenFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <screens/StandardScreen.h>

#include <tags/ObservedData.h>

#include <map>

using namespace Halyard::Test;
using Screens::ScreenAbs;
using Screens::StandardScreen;

namespace {

// Drives standard screens through showing, hiding and releasing, with probe controls on them that
// write their notifications into a shared log. A test builds a screen, adds controls, attaches
// them to the fixture's tags and compares the log, the calls recorded at the root and the
// subscription counts. Taking the log empties it, so a comparison covers only what happened since
// the last one. Changes reach a newly activated screen's controls only after the task queue has
// run, so tests that expect updates after activation run the queue themselves.
const CGUIRect FullRect(0, 0, 800, 480);

// Reads as the PLC communications would, failing where told.
class RecordingReader final : public Tiller::Controls::SubscribedValueReaderAbs
{
public:
    // Installed for as long as it lives, so a test needs only a local reader. The count covers
    // indexes from 0: a count of 2 stands for communications 0 and 1.
    explicit RecordingReader(uint8_t count) : m_Count(count) { Install(this); }
    ~RecordingReader() override { Install(nullptr); }
    uint8_t GetCommunicationCount() const override { return m_Count; }
    bool Read(uint8_t index, const std::vector<Tag::Value*>& values) override
    {
        // Recorded before the failure is decided, so a read that fails still shows up in the list.
        reads.emplace_back(index, values);
        return index != failing;
    }

    // Kept in call order, which is how the tests see that reading went on past a failure.
    std::vector<std::pair<uint8_t, std::vector<Tag::Value*>>> reads;
    // The index is unsigned and never equals -1, so by default every read succeeds.
    int failing = -1;

private:
    uint8_t m_Count;
};

class ScreenObjectTest : public ScreenTest
{
protected:
    // A project screen starts hidden, so it is made visible here. Activation is left to the test,
    // because controls are usually added first and are told they are shown at that point.
    StandardScreen* Shown(uint16_t id = 1)
    {
        auto* screen = Make<StandardScreen>(FullRect, id, ScreenAbs::KindProject, nullptr);
        screen->SetInvisible(false);
        return screen;
    }
};

TEST_F(ScreenObjectTest, ReleaseRunsOnceAndTheDestructorFindsNothingLeft)
{
    // Declared before the release because the screen calls it at the end of the sequence.
    ProbeControl owner(&top, nullptr, &log, "owner");
    StandardScreen* screen = Shown();
    screen->SetOwnerControl(&owner);
    ProbeControl* control = AddProbe(*screen, 7, "c");
    control->AttachTag(TagAt(0));
    ASSERT_TRUE(screen->Activate());
    // Drops the entries made by the activation, so that the next comparison starts with the
    // release.
    TakeLog();

    screen->Release();
    // The controls are told to leave, then hidden, then released, and the owner hears of the end
    // of the edit only after all of that.
    EXPECT_EQ((std::vector<std::string>{"c leave", "c hidden", "c released", "owner edit ended"}),
              TakeLog());
    EXPECT_EQ(0u, screen->GetNumberOfChildren());
    EXPECT_FALSE(screen->GetSubscriptions().IsSubscribed());
    EXPECT_EQ(0u, screen->GetSubscriptions().GetRemoteCount());

    screen->Release();
    // Deleted by hand so that the destructor runs while the log can still be checked.
    delete screen;
    EXPECT_TRUE(log.empty()) << "a second release and the destructor do nothing";
}

TEST_F(ScreenObjectTest, PassiveScreensAndScreensInHiddenContainersStayQuiet)
{
    // Only the container is hidden. The screen inside it is refused activation because of its
    // surroundings, while the other one is refused because of its passive kind.
    CGUICompositeObject container(&top, FullRect);
    container.SetInvisible(true);
    auto* passive = Make<StandardScreen>(FullRect, 1, ScreenAbs::KindLoaded, nullptr);
    auto* contained =
        new StandardScreen(&container, nullptr, FullRect, 2, ScreenAbs::KindContent, &container);
    EXPECT_FALSE(passive->IsInvisible()) << "a screen loaded by file is visible at once";
    EXPECT_TRUE(passive->IsPassive());
    for (StandardScreen* screen : {passive, contained}) {
        AddProbe(*screen, 7, "c");
        // The refusal must be complete: no control hears of being shown, so the deactivation that
        // follows has nothing to take back either.
        EXPECT_FALSE(screen->Activate());
        screen->Deactivate();
        EXPECT_TRUE(TakeLog().empty());
        EXPECT_FALSE(screen->GetSubscriptions().IsSubscribed());
    }
    // One entry for each of the two screens deactivated in the loop.
    EXPECT_EQ((std::vector<std::string>{"release", "release"}), root.calls)
        << "pressed buttons are released whether or not the subscriptions are enabled";
    container.RemoveAllObjects();
}

TEST_F(ScreenObjectTest, LeaveIsBroadcastOncePerStay)
{
    StandardScreen* screen = Shown();
    AddProbe(*screen, 7, "c");
    ASSERT_TRUE(screen->Activate());
    EXPECT_EQ((std::vector<std::string>{"c shown"}), TakeLog());
    // The first call sends the broadcast. Neither the second call nor the deactivation, which
    // would otherwise send it itself, adds another.
    screen->OnLeave();
    screen->OnLeave();
    screen->Deactivate();
    EXPECT_EQ((std::vector<std::string>{"c leave", "c hidden", "c released"}), TakeLog());
    // A new activation starts a new stay, so the next deactivation broadcasts the leave again
    // without any call to OnLeave.
    screen->Activate();
    screen->Deactivate();
    EXPECT_EQ((std::vector<std::string>{"c shown", "c leave", "c hidden", "c released"}),
              TakeLog());
}

TEST_F(ScreenObjectTest, BackgroundNeedsAnAlphaByte)
{
    ScopedRecordingGraphics graphics;
    StandardScreen* screen = Shown();
    // The fill is expected in absolute corners: 10 + 800 gives 810 and 20 + 480 gives 500.
    screen->SetRelPos(10, 20);
    struct Case
    {
        uint32_t colour;
        bool fits;
        bool drawn;
        bool hasBackground;
    };
    // Being drawn and having a background are separate answers. 0x00FFFFFF counts as a background
    // but has alpha 0 and is not drawn; 0xFF000000 is drawn but does not count as one; alpha 1 is
    // already enough to draw; and a screen size that does not fit stops the drawing whatever the
    // colour.
    for (const Case& c : {Case{0x00FFFFFF, true, false, true}, Case{0x80102030, true, true, true},
                          Case{0xFF000000, true, true, false}, Case{0x80102030, false, false, true},
                          Case{0x01000000, true, true, true}}) {
        // Cleared for each case, or the fill of an earlier colour would be found again.
        graphics.adaptor->calls.clear();
        root.screenSizeFits = c.fits;
        screen->SetBackgroundColor(c.colour);
        EXPECT_EQ(c.drawn, screen->DoDraw()) << std::hex << c.colour;
        EXPECT_EQ(c.hasBackground, screen->HasBackgroundColor()) << std::hex << c.colour;
        const auto fills = graphics.adaptor->Matching("FilledRect");
        if (c.drawn)
            EXPECT_EQ((std::vector<std::string>{"FilledRect 10,20,810,500 " +
                                                RecordingGraphicsAdaptor::Hex(c.colour) + " w1"}),
                      fills);
        else
            EXPECT_TRUE(fills.empty());
    }
}

TEST_F(ScreenObjectTest, TagGroupsGrowToTheIndexAndMissingOnesAreNull)
{
    StandardScreen* screen = Shown();
    Screens::TagGroup group;
    group.buffers.push_back({1, 2, 3});
    // Setting index 5 on a screen without groups makes six slots, 0 to 5, and the five before it
    // are empty groups rather than null.
    screen->SetTagGroup(5, std::move(group));
    ASSERT_EQ(6u, screen->GetTagGroupCount());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(screen->GetTagGroup(i)->buffers.empty()) << i;
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), screen->GetTagGroup(5)->buffers.at(0));
    // Index 6 is the first one past the end, the nearest that gives null.
    EXPECT_EQ(nullptr, screen->GetTagGroup(6));

    // Storing an empty group clears the slot but does not shrink the list.
    screen->SetTagGroup(5, Screens::TagGroup{});
    EXPECT_TRUE(screen->GetTagGroup(5)->buffers.empty()) << "the slot's old contents are replaced";
    EXPECT_EQ(6u, screen->GetTagGroupCount());
}

TEST_F(ScreenObjectTest, StateButtonsAreFiledTogetherAndFoundByTheirTag)
{
    StandardScreen* screen = Shown();
    // Registers a control under the given type, bound to the fixture tag with that number, so each
    // button differs only in type, tag and flag.
    const auto button = [&](uint16_t type, uint32_t tag, bool flagged) {
        auto* control = new Controls::ValueObjectControl(
            screen, screen, Controls::ItemHead::FromRect(0, 0, 9, 9, 0, 1), BindingOf(tag));
        control->SetItemFlag(flagged);
        screen->RegisterControl(type, control);
        return control;
    };
    auto* plain = button(1004, 0, false);
    auto* flagged = button(1005, 0, true);
    auto* switched = button(1004, 1, false);
    auto other = BindingOf(2);
    // The button now shows tag 2 while its own binding stays on tag 1. The formatter is only lent
    // and remains owned by this test.
    switched->ShowFormatter(other.get());

    // Types 1004 and 1005 share the list under 9001, and nothing is filed under their own numbers.
    // Code that looks up a state button by its original type finds null.
    ASSERT_NE(nullptr, screen->GetRegistry().Find(9001));
    EXPECT_EQ(3u, screen->GetRegistry().Find(9001)->size());
    EXPECT_EQ(nullptr, screen->GetRegistry().Find(1004));
    EXPECT_EQ(nullptr, screen->GetRegistry().Find(1005));

    // Both buttons are bound to the first tag, so only the flag decides between them.
    EXPECT_EQ(plain, screen->FindStateButton(FirstTag, false));
    EXPECT_EQ(flagged, screen->FindStateButton(FirstTag, true));
    // Asks for a flagged button although this one is not flagged: with no better match on the tag,
    // the flag is a preference and not a condition.
    EXPECT_EQ(switched, screen->FindStateButton(FirstTag + 1, true))
        << "the binding it was switched away from finds it";
    EXPECT_EQ(nullptr, screen->FindStateButton(FirstTag + 3, false));
    EXPECT_EQ(nullptr, screen->FindValueButton(FirstTag, false)) << "no value button at all";
    // One button still shows the lent formatter, which ends with this test body, so the controls
    // have to go first.
    screen->RemoveAllControls();
}

TEST_F(ScreenObjectTest, PreferringFlaggedFallsBackToTheFirstBoundButton)
{
    StandardScreen* screen = Shown();
    auto* first = new Controls::ValueObjectControl(
        screen, screen, Controls::ItemHead::FromRect(0, 0, 9, 9, 0, 1), BindingOf(0));
    first->SetItemFlag(false);
    screen->RegisterControl(1010, first);
    // The only button on the tag is unflagged and is still returned when a flagged one is
    // preferred.
    EXPECT_EQ(first, screen->FindValueButton(FirstTag, true));
}

TEST_F(ScreenObjectTest, LookupsAskTheOpenSlideInPanelFirst)
{
    StandardScreen* screen = Shown(1);
    StandardScreen* panel = Shown(2);
    // All probes get the same log name, because this test compares pointers and not log entries.
    const auto add = [&](StandardScreen& s, uint16_t type, int32_t number) {
        ProbeControl* control = AddProbe(s, type, "t");
        control->SetItemNumber(number);
        return control;
    };
    auto* ownTable = add(*screen, 1014, 7);
    auto* ownOnly = add(*screen, 1014, 8);
    auto* panelTable = add(*panel, 1014, 7);
    auto* ownRecipe = add(*screen, 1008, 3);
    // 0x10003 cut to 16 bits is 3, so this recipe answers to the same id as the screen's own.
    auto* panelRecipe = add(*panel, 1008, 0x10003);

    EXPECT_EQ(ownTable, screen->FindTable(7)) << "no panel open";
    // From here on the root reports an open panel, and the same lookups on the screen go to the
    // panel first.
    root.panel = panel;
    EXPECT_EQ(panelTable, screen->FindTable(7));
    // The panel has no table 8, so the search falls back to the screen that was asked.
    EXPECT_EQ(ownOnly, screen->FindTable(8));
    EXPECT_EQ(panelTable, panel->FindTable(7)) << "the panel asks itself once";
    EXPECT_EQ(panelRecipe, screen->FindRecipe(3)) << "recipe ids compare as 16 bits";
    // With the panel closed, its recipe no longer hides the screen's own one with id 3.
    root.panel = nullptr;
    EXPECT_EQ(ownRecipe, screen->FindRecipe(3));
    EXPECT_EQ(nullptr, screen->FindGraph(1)) << "no graph registered";
}

TEST_F(ScreenObjectTest, TheAnyNumberFindsTheFirstViewer)
{
    StandardScreen* screen = Shown();
    ProbeControl* first = AddProbe(*screen, 1023, "v");
    first->SetItemNumber(4);
    AddProbe(*screen, 1023, "w")->SetItemNumber(5);
    // 0xFFFF matches neither number, 4 nor 5, and gives the viewer that was registered first.
    EXPECT_EQ(first, screen->FindHtmlViewer(0xFFFF));
    EXPECT_EQ(nullptr, screen->FindListBox(0xFFFF)) << "only viewers and videos take any number";
}

TEST_F(ScreenObjectTest, ASecondObserverOfATagKeepsItSubscribed)
{
    StandardScreen* screen = Shown();
    ProbeControl* a = AddProbe(*screen, 7, "a");
    ProbeControl* b = AddProbe(*screen, 7, "b");
    a->AttachTag(TagAt(0));
    b->AttachTag(TagAt(0));
    ASSERT_TRUE(screen->Activate());
    // Activation only queues the resumption. Until the queue has run, changes are held back and
    // the update checked below would not arrive.
    Tiller::Utility::TaskQueue::Instance().Run();
    // The count goes by observers and not by tags, so detaching one control leaves the other
    // subscribed.
    EXPECT_EQ(2u, screen->GetSubscriptions().GetUseCount(TagAt(0)));
    a->DetachTag(TagAt(0));
    EXPECT_EQ(1u, screen->GetSubscriptions().GetUseCount(TagAt(0)));
    TakeLog();
    Change(0, 5);
    EXPECT_EQ((std::vector<std::string>{"b update"}), TakeLog());
    b->DetachTag(TagAt(0));
    EXPECT_EQ(0u, screen->GetSubscriptions().GetUseCount(TagAt(0)));
    Change(0, 6);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScreenObjectTest, AHiddenScreenDeliversWhatItHeldBackWhenShown)
{
    auto* screen = Make<StandardScreen>(FullRect, 1, ScreenAbs::KindProject, nullptr);
    ProbeControl* control = AddProbe(*screen, 7, "c");
    control->AttachTag(TagAt(0));
    // Two changes are made while the screen is hidden, to show that they are merged into one
    // update later.
    Change(0, 5);
    Change(0, 6);
    EXPECT_TRUE(TakeLog().empty()) << "created hidden";

    screen->SetInvisible(false);
    ASSERT_TRUE(screen->Activate());
    // The control is told it is shown within the call, but its update waits for the queue.
    EXPECT_EQ((std::vector<std::string>{"c shown"}), TakeLog()) << "resumed from the task queue";
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ((std::vector<std::string>{"c update"}), TakeLog()) << "held changes come once";
    // Once resumed, a change is delivered directly and the queue is not needed.
    Change(0, 7);
    EXPECT_EQ((std::vector<std::string>{"c update"}), TakeLog());

    // Deactivation holds changes back again, and the next activation delivers them the same way as
    // the first.
    screen->Deactivate();
    TakeLog();
    Change(0, 8);
    EXPECT_TRUE(TakeLog().empty());
    screen->Activate();
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ((std::vector<std::string>{"c shown", "c update"}), TakeLog());
}

TEST_F(ScreenObjectTest, SuspendAndResumeAllHoldBackAndDeliver)
{
    StandardScreen* screen = Shown();
    ProbeControl* control = AddProbe(*screen, 7, "c");
    control->AttachTag(TagAt(0));
    screen->Activate();
    Tiller::Utility::TaskQueue::Instance().Run();
    TakeLog();
    screen->SuspendAll();
    Change(0, 1);
    EXPECT_TRUE(TakeLog().empty());
    // Unlike an activation, this delivers the held change before it returns, with no run of the
    // queue.
    screen->ResumeAll();
    EXPECT_EQ((std::vector<std::string>{"c update"}), TakeLog());
}

TEST_F(ScreenObjectTest, OnlyRemoteValuesAreAnnouncedWhileShown)
{
    // Set before the tag is attached, so that the value is counted as local from the start.
    TagAt(1)->SetFlag(Tag::Value::Internal, true);
    StandardScreen* screen = Shown();
    ProbeControl* control = AddProbe(*screen, 7, "c");
    control->AttachTag(TagAt(0));
    control->AttachTag(TagAt(1));
    EXPECT_EQ(1u, screen->GetSubscriptions().GetRemoteCount());
    EXPECT_EQ(1u, screen->GetSubscriptions().GetLocalCount());
    // Taken as a starting point, since only the difference made by this screen matters.
    const uint32_t remote = TagAt(0)->GetUsageCount();
    const uint32_t local = TagAt(1)->GetUsageCount();
    screen->Activate();
    // Activation adds one use to the remote value, deactivation takes it back, and the internal
    // value's count stays as it was.
    EXPECT_EQ(remote + 1, TagAt(0)->GetUsageCount());
    EXPECT_EQ(local, TagAt(1)->GetUsageCount());
    screen->Deactivate();
    EXPECT_EQ(remote, TagAt(0)->GetUsageCount());
}

// A passive screen (a report page) reads nothing as its controls bind and observes nothing.
// Asked, it reads its PLC values once: every communication once with them, also after one
// failed, an internal value and one that a control let go of not at all. Then every control is
// handed the values it still shows.
TEST_F(ScreenObjectTest, APassiveScreenReadsItsValuesOnlyWhenAskedAndThenHandsThemOn)
{
    RecordingReader reader(2);
    TagAt(2)->SetFlag(Tag::Value::Internal, true);
    auto* screen = Make<StandardScreen>(FullRect, 1, ScreenAbs::KindLoaded, nullptr);
    ProbeControl* first = AddProbe(*screen, 7, "c");
    ProbeControl* second = AddProbe(*screen, 7, "d");
    first->AttachTag(TagAt(0));
    // The internal tag is left out of the reads but not out of the hand-over, which gives this
    // control its second update.
    first->AttachTag(TagAt(2));
    second->AttachTag(TagAt(0));
    second->AttachTag(TagAt(1));
    // After this no control uses tag 1, so it must not appear in the reads below.
    second->DetachTag(TagAt(1));
    EXPECT_TRUE(reader.reads.empty()) << "nothing is read as the controls bind";
    EXPECT_EQ(0u, screen->GetSubscriptions().GetRemoteCount());
    EXPECT_EQ(0u, screen->GetSubscriptions().GetUseCount(TagAt(0)));
    TakeLog();
    Change(0, 7);
    EXPECT_TRUE(TakeLog().empty()) << "a passive screen observes nothing";

    // The first communication fails, so a loop that stopped at a failure would leave only one
    // read.
    reader.failing = 0;
    EXPECT_FALSE(screen->ReadValuesNow());
    ASSERT_EQ(2u, reader.reads.size());
    EXPECT_EQ(1, reader.reads[1].first) << "the one after the failed one is read as well";
    // Two controls share tag 0, yet it is listed once for each communication.
    for (const auto& [index, values] : reader.reads)
        EXPECT_EQ((std::vector<Tag::Value*>{TagAt(0)}), values);
    EXPECT_TRUE(TakeLog().empty()) << "the values go to the controls only when asked";
    screen->ShowValuesRead();
    // The first control is updated for tag 0 and for the internal tag 2, the second only for tag
    // 0.
    EXPECT_EQ((std::vector<std::string>{"c update", "c update", "d update"}), TakeLog());

    reader.reads.clear();
    reader.failing = -1;
    // Asking again reads everything again, as the earlier result is not kept in place of a read.
    EXPECT_TRUE(screen->ReadValuesNow());
    EXPECT_EQ(2u, reader.reads.size());
}

TEST_F(ScreenObjectTest, AFailedCommunicationDoesNotKeepTheOthersFromBeingRead)
{
    RecordingReader reader(3);
    StandardScreen* screen = Shown();
    ProbeControl* control = AddProbe(*screen, 7, "c");
    control->AttachTag(TagAt(0));
    control->AttachTag(TagAt(2));
    EXPECT_TRUE(screen->ReadSubscribedValues());
    EXPECT_EQ(3u, reader.reads.size());
    // All remote values go to the reader in one list per communication, not one call per value.
    EXPECT_EQ((std::vector<Tag::Value*>{TagAt(0), TagAt(2)}), reader.reads[0].second);

    reader.reads.clear();
    // The middle one of three fails, so that there is one left to read after it.
    reader.failing = 1;
    EXPECT_FALSE(screen->ReadSubscribedValues());
    ASSERT_EQ(3u, reader.reads.size());
    EXPECT_EQ(2, reader.reads.back().first) << "the one after the failed one is read as well";
}

TEST_F(ScreenObjectTest, TheRestrictedAccessScopeHoldsTheRemoteValues)
{
    StandardScreen* screen = Shown();
    AddProbe(*screen, 7, "c")->AttachTag(TagAt(0));
    // Only the observed data can tell whether it is held, so the tag's data is cast to it.
    auto* data = dynamic_cast<Tag::ObservedData<int32_t>*>(TagAt(0)->GetData());
    ASSERT_NE(nullptr, data);
    std::shared_ptr<Tiller::Controls::ActivateRestrictedDataModelAccess> scope;
    // The hold lasts as long as the shared scope and ends when its last owner lets go.
    screen->GetRestrictedAccess(scope);
    EXPECT_TRUE(data->IsHeld());
    scope.reset();
    EXPECT_FALSE(data->IsHeld());
}

TEST_F(ScreenObjectTest, StandardScreenTimeoutsAreMinutesArmedAtTheRoot)
{
    StandardScreen* screen = Shown();
    screen->SetScreenTimeout(2);
    screen->SetTimeoutScreen(7);
    screen->SetSecondTimeout(0xFFFF);
    EXPECT_EQ(120000u, screen->GetScreenTimeout());
    // 65535 minutes are 3932100000 ms, which fits 32 unsigned bits but not 32 signed ones.
    EXPECT_EQ(0xFFFFu * 60000u, screen->GetSecondTimeout());
    screen->ArmScreenTimeout();
    // A timeout of 0 is still passed on to the root, together with the screen to change to.
    screen->SetScreenTimeout(0);
    screen->ArmScreenTimeout();
    screen->ArmSecondTimeout();
    EXPECT_EQ((std::vector<std::string>{"timeout 120000 7", "timeout 0 7", "second 3932100000"}),
              root.calls);
}

} // namespace
