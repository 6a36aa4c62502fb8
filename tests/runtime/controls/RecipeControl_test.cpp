// The recipe control on real recipe files in a temporary project: the mark and paste, what
// clears the mark, the searches, the column layout, drags, two controls of one recipe, the name
// input's confirmation, an unknown recipe, and the recipe functions' adapter.
#include "RecipesFixture.h"

#include "support/FakeRecipeControlServices.h"
#include "support/FakeSubscriptionHost.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/ItemHead.h>
#include <controls/RecipeControl.h>

#include <sf/RecipeControlAdapter.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <tags/ValueFormatter.h>

#include <functional>

using namespace Halyard::Test;
using Controls::RecipeControl;
using Controls::RecipeControlRecord;

namespace {

// Oven: Alpha, Beta (protected), Gamma, an unnamed protected entry, an unnamed entry.
constexpr uint16_t Oven = 0;
// Recipes are chosen by their index in the project, not by their id: Oven has index 0 and id 7.
constexpr uint16_t Dryer = 1;

// Puts controls on a kit root with faked services around real recipe data. The services and the
// host are declared before the root, so they outlive it and any control still on it.
class RecipeControlTest : public RecipesFixture
{
protected:
    // The manager exists only after the recipes are loaded, so it is handed to the services here
    // and not in their constructor. Make must not run before this.
    void SetUp() override
    {
        Load();
        services.manager = Manager();
    }
    void TearDown() override
    {
        // Commands still queued are run while the controls exist, before the root lets go of them.
        CGUICommandHandler::Instance().Execute();
        root.RemoveAllObjects();
    }

    // The defaults show all three columns and let the list scroll by dragging. The height decides
    // how many lines of 20 pixels fit: ten at 200, two at 40. With an index tag of -1 the control
    // still offers a tag that follows the cursor.
    RecipeControl* Make(uint16_t recipe = Oven, uint8_t dragScroll = 1, int16_t height = 200,
                        uint8_t columns = 7, int32_t indexTag = -1)
    {
        RecipeControlRecord record;
        record.recipe = recipe;
        record.dragScroll = dragScroll;
        record.columns = columns;
        record.indexTag = indexTag;
        record.lineHeight = 20;
        const auto head = Controls::ItemHead::FromRect(0, 0, 300, height, 0, 0);
        // The root is the parent. Tests that need the control gone earlier delete it themselves or
        // hold it in a unique_ptr.
        return new RecipeControl(&root, &host, head, record, Controls::TextFormatRecord{},
                                 services);
    }
    // Opens the search keyboard, and enters the text as the operator would.
    void Search(RecipeControl& control, uint16_t kind, const std::string& text)
    {
        // A failed ASSERT leaves only this helper, not the calling test, whose own checks then run
        // on a search that never started.
        ASSERT_TRUE(control.StartEntrySearch(60, kind));
        ASSERT_NE(services.input, nullptr);
        services.input->GetValue()->Set(text);
        control.OnNameInput();
    }
    // Reads through double, so that one helper serves tags of different numeric types.
    static int32_t Number(Tag::Value* tag) { return static_cast<int32_t>(tag->AsDouble()); }

    FakeRecipeControlServices services{nullptr};
    FakeSubscriptionHost host;
    ScopedRecordingGraphics graphics;
    CGUI root{0, 0, 800, 480};
};

TEST_F(RecipeControlTest, ShowsTheEntriesOfItsRecipe)
{
    RecipeControl* control = Make();
    ASSERT_NE(control->GetRecipe(), nullptr);
    EXPECT_EQ(control->GetLines().GetLineCount(), 5);
    EXPECT_EQ(control->GetRecipeId(), 7);
    // Column 0 is the protection mark, a space when unprotected. Column 1 is the number, counted
    // from 0, and column 2 is the name.
    EXPECT_EQ(control->CellText(0, 0), " ");
    EXPECT_EQ(control->CellText(1, 0), "*");
    EXPECT_EQ(control->CellText(1, 1), "1");
    EXPECT_EQ(control->CellText(2, 2), "Gamma");
    EXPECT_EQ(control->CellText(5, 2), "");
    // The control holds one reference on its recipe from construction to destruction.
    EXPECT_EQ(Manager()->GetReferenceCount(Oven), 1);
    delete control;
    EXPECT_EQ(Manager()->GetReferenceCount(Oven), 0);
}

TEST_F(RecipeControlTest, PasteCopiesTheMarkedEntry)
{
    RecipeControl* control = Make();
    EXPECT_TRUE(control->MarkEntryForCopy(0));
    EXPECT_EQ(control->GetMarkedLine(), 0);
    EXPECT_EQ(Number(control->GetCopyTag()), 0);
    ASSERT_TRUE(control->PasteEntry(4));
    // The pasted entry's name is read back from the control, so the check does not depend on how
    // the copy is named.
    EXPECT_EQ(services.log,
              (std::vector<std::string>{"mark Alpha", "paste " + control->CellText(4, 2)}));
    // Loading the target writes its values to the tags. Finding Alpha's 42 and "hot" there proves
    // that the paste copied the values and not only the name.
    ASSERT_TRUE(control->LoadEntry(4, false));
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsDouble(), 42);
    EXPECT_EQ(TextOf(RecipeTags::Note), "hot");
}

TEST_F(RecipeControlTest, SaveLoadClearAndProtectionForgetTheMark)
{
    // Each case is an operation that succeeds on a valid line. They run one after another on the
    // same recipe, so a later case sees what the earlier ones changed.
    const std::vector<std::pair<std::string, std::function<bool(RecipeControl&)>>> cases = {
        {"save", [](RecipeControl& c) { return c.SaveEntry(); }},
        {"load", [](RecipeControl& c) { return c.LoadEntry(2, false); }},
        {"clear", [](RecipeControl& c) { return c.ClearEntry(4); }},
        {"protect", [](RecipeControl& c) { return c.ToggleProtection(2); }},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        std::unique_ptr<RecipeControl> control(Make());
        // SaveEntry is the one operation here that takes no line, so the cursor is put on a known
        // one first.
        control->Select(2);
        control->MarkEntryForCopy(0);
        // The operation has to succeed, or a kept mark would say nothing about the rule.
        ASSERT_TRUE(operation(*control));
        EXPECT_EQ(control->GetMarkedLine(), -1);
        // Without a mark the paste copies from line -1, which the recipe refuses.
        EXPECT_FALSE(control->PasteEntry(4));
    }
}

TEST_F(RecipeControlTest, ClearingTheLoadedEntryUnderTheCursorLoadsItAgain)
{
    // Gamma (2) is loaded; the cursor is on it or on another line when it is cleared.
    for (int32_t cursor : {2, 0}) {
        SCOPED_TRACE(cursor);
        std::unique_ptr<RecipeControl> control(Make());
        ASSERT_TRUE(control->LoadEntry(2, true));
        EXPECT_EQ(Number(control->GetLoadedTag()), 2);
        control->Select(cursor);
        TagOf(RecipeTags::Temp)->Set(int16_t{9});
        ASSERT_TRUE(control->ClearEntry(2));
        // A cleared entry holds the tags' initial values (Temp starts at 5).
        EXPECT_EQ(TagOf(RecipeTags::Temp)->AsDouble(), cursor == 2 ? 5 : 9);
        EXPECT_EQ(services.log.back(), "clear " + control->CellText(2, 2));
    }
}

TEST_F(RecipeControlTest, SearchesMoveTheCursorOrBeep)
{
    struct Case
    {
        uint16_t kind;
        std::string text;
        int32_t cursor;
        size_t beeps;
    };
    const Case cases[] = {
        {RecipeControl::SearchContains, "amm", 2, 0},
        {RecipeControl::SearchBeginsWith, "Gam", 2, 0},
        {RecipeControl::SearchBeginsWith, "amm", 4, 1},
        {RecipeControl::SearchContains, "zz", 4, 1},
        // An empty text does nothing, not even a beep, and the search stays pending.
        {RecipeControl::SearchContains, "", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The services are shared by all cases, so the beeps of the previous one have to go.
        services.beeps.clear();
        std::unique_ptr<RecipeControl> control(Make());
        control->Select(4);
        Search(*control, c.kind, c.text);
        EXPECT_EQ(control->GetCursorLine(), c.cursor);
        EXPECT_EQ(Number(control->GetIndexTag()), c.cursor);
        EXPECT_EQ(services.beeps.size(), c.beeps);
        // front() on an empty vector is undefined, so the tone is checked only where a beep is
        // expected.
        if (c.beeps != 0) {
            EXPECT_EQ(services.beeps.front(), "500/100");
        }
        // A search that ran, with or without a hit, ends its request; only the empty text keeps
        // it.
        EXPECT_EQ(control->GetPendingKind(), c.text.empty() ? c.kind : RecipeControl::NoRequest);
    }
}

TEST_F(RecipeControlTest, SearchNextFindsFurtherHitsThenBeeps)
{
    RecipeControl* control = Make();
    Search(*control, RecipeControl::SearchContains, "a");
    EXPECT_EQ(control->GetCursorLine(), 0);
    EXPECT_TRUE(control->FindNextEntry(false));
    EXPECT_EQ(control->GetCursorLine(), 1);
    EXPECT_TRUE(control->FindNextEntry(false));
    EXPECT_EQ(control->GetCursorLine(), 2);
    EXPECT_TRUE(services.beeps.empty());
    EXPECT_FALSE(control->FindNextEntry(false));
    EXPECT_EQ(control->GetCursorLine(), 2);
    EXPECT_EQ(services.beeps, std::vector<std::string>{"500/100"});
}

TEST_F(RecipeControlTest, TheNumberColumnIsAsWideAsTheEntryCountsDigits)
{
    // 120 entries: three digits of eight pixels and the margin.
    WriteRecipe(R"({"name": "Dryer", "version": "6", "entries": "120", "nameWidth": "8",
    "columns": [{"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"}],
    "rows": [{"name": "One", "values": ["1"]}]})");
    // Reading again makes the manager taken in SetUp out of date, so the services get the current
    // one.
    ASSERT_TRUE(Read());
    services.manager = Manager();
    struct Case
    {
        uint16_t recipe;
        uint8_t columns;
        float numberWidth;
        float nameX;
    };
    // x0 = 2; the mark column is 8 + 2 wide, each shown column adds its width and 4.
    const Case cases[] = {
        {Oven, 7, 10, 2 + 14 + 14},
        {Dryer, 7, 26, 2 + 14 + 30},
        {Dryer, 5, 0, 2 + 14},
        {Dryer, 6, 26, 2 + 30},
    };
    // The widths follow from the digits: five entries need one, 8 + 2 = 10, and 120 need three, 24
    // + 2 = 26. With column bits 5 the number is hidden and has width 0, so the name moves to 16.
    // With 6 the mark is hidden, and the name starts at 2 + 26 + 4 = 32.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recipe << " " << int(c.columns));
        std::unique_ptr<RecipeControl> control(Make(c.recipe, 1, 200, c.columns));
        ASSERT_NE(control->GetRecipe(), nullptr);
        EXPECT_EQ(control->GetColumnWidth(1), c.numberWidth);
        EXPECT_EQ(control->GetColumnX(2), c.nameX);
        // The name takes whatever is left of the 300 pixels: 270 for Oven with all columns.
        EXPECT_EQ(control->GetColumnWidth(2), 300 - c.nameX);
    }
}

TEST_F(RecipeControlTest, OnlyDragByteOneScrollsTheList)
{
    for (uint8_t drag : {0, 1, 2}) {
        SCOPED_TRACE(int(drag));
        // Two lines of 20 pixels show, of five.
        std::unique_ptr<RecipeControl> control(Make(Oven, drag, 40));
        // The press near the lower edge leaves room for four steps of 8 pixels upwards, from y 35
        // to 3, within the 40 pixels of the control.
        control->DoButtonDown(10, 35);
        bool handled = false;
        // DoDrag stands before the ||, so each step is really sent. The other way round, the steps
        // after the first handled one would be skipped.
        for (int step = 0; step < 4; ++step)
            handled = control->DoDrag(0, -8, 10, 35 - 8 * (step + 1)) || handled;
        EXPECT_EQ(handled, drag == 1);
        // No button release follows, so the drag is still in progress.
        EXPECT_EQ(control->GetLines().IsDragging(), drag == 1);
        EXPECT_EQ(control->GetLines().GetScrollOffset() != 0, drag == 1);
    }
}

TEST_F(RecipeControlTest, AChangeMarksTheOtherControlOfTheRecipe)
{
    std::unique_ptr<RecipeControl> shown(Make());
    std::unique_ptr<RecipeControl> other(Make());
    std::unique_ptr<RecipeControl> dryer(Make(Dryer));
    // The control that makes the change is not marked itself; only others on the same recipe are,
    // which is why a third control on Dryer takes part.
    ASSERT_TRUE(shown->ToggleProtection(2));
    EXPECT_FALSE(services.registry.NeedsRedraw(shown.get()));
    EXPECT_TRUE(services.registry.NeedsRedraw(other.get()));
    EXPECT_FALSE(services.registry.NeedsRedraw(dryer.get()));
    // The other one sees the change when its screen is shown again.
    EXPECT_EQ(other->CellText(2, 0), "*");
    // Showing the screen trades the redraw mark in the registry for a refill request in the
    // control.
    other->OnScreenShownHook();
    EXPECT_FALSE(services.registry.NeedsRedraw(other.get()));
    EXPECT_TRUE(other->NeedsRefill());
    // Destroying a control takes it out of the registry, which leaves two of the three.
    other.reset();
    EXPECT_EQ(services.registry.Size(), 2u);
}

TEST_F(RecipeControlTest, TheNameInputRunsAfterItsConfirmation)
{
    RecipeControl* control = Make();
    control->Select(2);
    // Kind 7 renames; the recipe's dialog for it is not configured.
    ASSERT_TRUE(control->OpenNameInput(2, 61, 2068, SF::Param{7, ""}, SF::Param{}, 7));
    // The input opens with the entry's present name, so the operator edits it instead of typing it
    // anew.
    EXPECT_EQ(control->GetNameInputText(), "Gamma");
    EXPECT_EQ(services.keyboards, std::vector<uint16_t>{61});
    services.input->GetValue()->Set(std::string("Delta"));

    // The fake now reports that a dialog holds the action back. The name must stay as it is and
    // the request must stay pending, or the later confirmation would have nothing to carry out.
    services.dialogStops = true;
    control->OnNameInput();
    EXPECT_EQ(services.dialogs, std::vector<std::string>{"65535 2068"});
    EXPECT_EQ(control->CellText(2, 2), "Gamma");
    EXPECT_EQ(control->GetPendingKind(), 7);

    services.dialogStops = false;
    // The same call now gets through: it renames the entry and then clears both the kind and the
    // entry of the request.
    control->OnNameInput();
    EXPECT_EQ(control->CellText(2, 2), "Delta");
    EXPECT_EQ(control->GetPendingKind(), RecipeControl::NoRequest);
    EXPECT_EQ(control->GetPendingEntry(), -1);
}

TEST_F(RecipeControlTest, TheCursorGoesToTheProjectsIndexTag)
{
    RecipeControl* control = Make(Oven, 1, 200, 7, RecipeTags::EntryNumber);
    // Compares pointers: the control uses the project's tag itself, not a copy that it would have
    // to keep in step.
    EXPECT_EQ(control->GetIndexTag(), TagOf(RecipeTags::EntryNumber));
    control->Select(3);
    EXPECT_EQ(Number(TagOf(RecipeTags::EntryNumber)), 3);
    // Out of range: the cursor stays.
    control->Select(5);
    // The last valid line is 4, so 5 is refused and not clamped; the cursor would otherwise be at
    // 4.
    EXPECT_EQ(control->GetCursorLine(), 3);
}

TEST_F(RecipeControlTest, AnUnknownRecipeShowsNoLines)
{
    // The control is still built without its recipe. Every operation must then refuse by its
    // return value, since GetRecipe is null.
    std::unique_ptr<RecipeControl> control(Make(9));
    EXPECT_EQ(control->GetRecipe(), nullptr);
    EXPECT_EQ(control->GetLines().GetLineCount(), 0);
    EXPECT_EQ(Texts().back(), "Recipe with id < 9 > not found");
    EXPECT_FALSE(control->SaveEntry());
    EXPECT_FALSE(control->PasteEntry(0));
    EXPECT_FALSE(control->LoadEntry(0, true));
    // -1 stands for no entry, as it does for a missing mark or pending entry.
    EXPECT_EQ(control->SelectNextFreeEntry(), -1);
    EXPECT_FALSE(control->FindNextEntry(true));
    EXPECT_EQ(control->CellText(0, 2), "");
}

TEST_F(RecipeControlTest, TheAdapterScrollsAndReportsTheCursor)
{
    RecipeControl* control = Make();
    SF::RecipeControlAdapter adapter(*control);
    using Move = SF::RecipeControlAbs::Move;
    // Each move starts where the previous one ended, so the order counts: 4, then 3, then 0, then
    // 1.
    const std::pair<Move, int32_t> moves[] = {
        {Move::LastLine, 4}, {Move::PreviousLine, 3}, {Move::FirstLine, 0}, {Move::NextLine, 1}};
    for (const auto& [move, line] : moves) {
        adapter.Scroll(move);
        EXPECT_EQ(adapter.GetCursorLine(), line);
        EXPECT_EQ(Number(control->GetIndexTag()), line);
    }
    adapter.SetAsLastUsed();
    EXPECT_EQ(services.lastUsed, control);
    EXPECT_EQ(adapter.GetRecipe(), control->GetRecipe());
    // A dialog index past the control's byte is no request at all.
    EXPECT_TRUE(adapter.OpenNameInput(1, 60, 2050, {}, {}, 300));
    // Cut down to a byte, 300 would become 44 and pass for a real request. The call still reports
    // success, and nothing is left pending.
    EXPECT_EQ(control->GetPendingKind(), RecipeControl::NoRequest);
}

} // namespace
