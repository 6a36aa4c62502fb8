// Recipe operations on real files: a project and its recipe files written by the tools, read
// through the project reader, then loaded, saved, renamed, copied and searched.
#include "RecipesFixture.h"

#include <app/ConfigurationAbs.h>

namespace {

using Halyard::Test::DataBaseLines;
using Halyard::Test::ReadFileText;
using Halyard::Test::RecipesFixture;
namespace RecipeTags = Halyard::Test::RecipeTags;

// Each test works on recipe 0 of the standard project, acquired once through the manager. A test
// that needs to know what the files hold, and not what m_Recipe remembers, builds a second Recipe
// of its own on the same index, because every Recipe object keeps its own list of names.
class RecipeOperations : public RecipesFixture
{
protected:
    void SetUp() override
    {
        // Load() writes the project and both recipes and reads them, so there is a manager to ask
        // only after it.
        Load();
        m_Recipe = Manager()->AcquireRecipe(0);
        ASSERT_NE(m_Recipe, nullptr);
        ASSERT_TRUE(m_Recipe->IsUsable());
    }
    // Gives back the one use taken in SetUp while the manager still exists; the runtime goes
    // later, in the fixture's destructor. Tests that release the recipe midway acquire it again so
    // that this pair stays balanced.
    void TearDown() override { Manager()->ReleaseRecipe(0); }

    std::string BasePath() const { return DataDir() + "Oven.tab"; }
    // The entry's line as the data base holds it.
    std::string Line(std::size_t entry) const { return DataBaseLines(BasePath()).at(entry + 1); }
    // Every line laid out as the definition says, and the file of the expected size.
    void ExpectWellFormed()
    {
        // The definition is read afresh from the reference file, so the check does not depend on
        // what m_Recipe has in memory.
        RecipeDefinition definition(m_LoadServices->values);
        ASSERT_TRUE(definition.Load(ProjectDir() + "appl/Oven.ref", RecipeDefinition::Reference));
        definition.BuildFields(true);
        EXPECT_FALSE(Manager()->DataBaseNeedsConversion(BasePath(), definition));
    }
    // Taken from the runtime's configuration and not from the recipe, so it shows the number
    // stored there for recipe index 0, as text.
    std::string Remembered() const
    {
        return std::to_string(m_Runtime->GetConfiguration()->GetRecipe(0));
    }

    // Borrowed from the manager and never deleted here; a release that brings the count to 0 ends
    // its use.
    Recipe* m_Recipe = nullptr;
};

TEST_F(RecipeOperations, ListsTheEntriesOfTheDataBase)
{
    const auto& entries = m_Recipe->GetEntries();
    ASSERT_EQ(entries.size(), 5u);
    // The rows of OvenRecipe(). Unnamed entries are listed too: entry 3 is empty but protected,
    // entry 4 is empty and free, which is why later tests save into 4.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Alpha", false}, {"Beta", true}, {"Gamma", false}, {"", true}, {"", false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first) << i;
        EXPECT_EQ(entries[i].isProtected, expected[i].second) << i;
        EXPECT_EQ(entries[i].line, static_cast<int>(i));
    }
}

TEST_F(RecipeOperations, LoadWritesTheValuesIntoTheTagsAndRemembersTheEntry)
{
    ASSERT_TRUE(m_Recipe->LoadEntry(1, true));
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsInt32(), -7);
    EXPECT_FLOAT_EQ(TagOf(RecipeTags::Speed)->AsFloat(), -1234.56f) << "two exponent digits read";
    EXPECT_EQ(TextOf(RecipeTags::Note), "cold");
    EXPECT_FALSE(TagOf(RecipeTags::Flag)->AsBool());
    EXPECT_EQ(TagOf(RecipeTags::EntryNumber)->AsUInt32(), 1u);
    EXPECT_EQ(TextOf(RecipeTags::EntryName), "Beta");
    EXPECT_EQ(Remembered(), "1");
    EXPECT_EQ(m_Services->log, (std::vector<std::string>{"start Beta", "end Beta"}));
    // Without a completion callback the load itself switches the indicator on and off again.
    EXPECT_EQ(m_Services->busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_Recipe->GetDescriptor()->HasLoadedEntry());
    EXPECT_TRUE(Numbers().empty()) << ::testing::PrintToString(Texts());
}

TEST_F(RecipeOperations, TheSelectedEntryLoadsWithoutChangingWhatIsRemembered)
{
    ASSERT_TRUE(m_Recipe->LoadEntry(2, true));
    // Overwrites the 100 loaded from Gamma, so the values expected below can only come from the
    // loads that follow.
    TagOf(RecipeTags::Temp)->Set(std::int32_t{0});
    ASSERT_TRUE(m_Recipe->LoadEntry(0, false));
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsInt32(), 42);
    // SelectedEntry means the remembered entry 2, not entry 0 that was loaded last: Temp becomes
    // 100 from Gamma and not 42 from Alpha. The load of entry 0 passed false and therefore left
    // the remembered number alone.
    ASSERT_TRUE(m_Recipe->LoadEntry(Recipe::SelectedEntry, false));
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsInt32(), 100);
    EXPECT_EQ(Remembered(), "2");
    EXPECT_EQ(m_Recipe->GetCurrentEntryName(), "Gamma");
}

TEST_F(RecipeOperations, AFailedPlcWriteIsAFailedLoad)
{
    // The write service is shared by the whole process, so it has to be put back below before a
    // load can succeed again.
    Tag::PlcAccess::Instance().SetAssignAndSyncWriteService(
        std::make_shared<Halyard::Test::FailingWriter>());
    bool completed = false;
    m_Recipe->SetCompletionCallback([&completed] { completed = true; });
    EXPECT_FALSE(m_Recipe->LoadEntry(0, true));
    EXPECT_FALSE(completed);
    EXPECT_EQ(Remembered(), "0");
    // A start without an end: the end is logged only when the values were written.
    EXPECT_EQ(m_Services->log, (std::vector<std::string>{"start Alpha"}));
    EXPECT_EQ(Numbers(), (std::vector<int>{16}));
    EXPECT_EQ(Texts().at(0),
              "Execution of function 'Load Recipe' has failed (Communication error) !");
    EXPECT_FALSE(m_Recipe->GetDescriptor()->HasLoadedEntry());
    EXPECT_EQ(m_Services->busy, std::vector<bool>{false}) << "the indicator goes off at the end";

    // The failed load dropped the completion: a later load does not call it.
    Tag::PlcAccess::Instance().SetAssignAndSyncWriteService(
        std::make_shared<Tag::AssignAndSyncWriteHalyard>());
    // The same entry loads once the normal writer is back, so the writer alone caused the failure
    // above.
    EXPECT_TRUE(m_Recipe->LoadEntry(0, true));
    EXPECT_FALSE(completed);
}

TEST_F(RecipeOperations, TheCompletionRunsOnceAfterASuccessfulLoad)
{
    int completions = 0;
    m_Recipe->SetCompletionCallback([&completions] { ++completions; });
    ASSERT_TRUE(m_Recipe->LoadEntry(0, false));
    // The first load used up the callback, so this one finds none and runs the indicator itself.
    // The first load adds {false}, the second {true, false}, which gives the three values expected
    // below.
    ASSERT_TRUE(m_Recipe->LoadEntry(2, false));
    EXPECT_EQ(completions, 1);
    // With a completion set the indicator is left to its owner; it goes off at the end.
    EXPECT_EQ(m_Services->busy, (std::vector<bool>{false, true, false}));
}

TEST_F(RecipeOperations, BadEntryNumbersAreRefused)
{
    // A negative number is refused silently, while numbers past the end raise a message. With five
    // entries, 5 is the first one past the end.
    EXPECT_FALSE(m_Recipe->LoadEntry(-1, false));
    EXPECT_TRUE(Numbers().empty());
    EXPECT_FALSE(m_Recipe->LoadEntry(5, false));
    // 70000 does not fit in 16 bits; the message has to show the full number and not the remainder
    // 4464.
    EXPECT_FALSE(m_Recipe->WriteEntry(70000, Recipe::SaveTags));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Recipe entry not found or recipe not exist (5)",
                                        "Recipe entry not found or recipe not exist (70000)"}));
    // Asking for a name out of range gives an empty string and raises nothing.
    EXPECT_EQ(m_Recipe->GetEntryName(9), "");
    EXPECT_EQ(Manager()->AcquireRecipe(2), nullptr) << "an index past the recipe count";
    // Releasing an index that could not be acquired has to be tolerated as well.
    Manager()->ReleaseRecipe(2);
}

TEST_F(RecipeOperations, SavingIntoAProtectedEntryIsRefusedButRenamingItWorks)
{
    const std::string before = ReadFileText(BasePath());
    // A changed tag value makes sure that a save slipping through would alter the file and fail
    // the byte comparison below.
    TagOf(RecipeTags::Temp)->Set(std::int32_t{999});
    EXPECT_FALSE(m_Recipe->SaveEntryAs(1, "Beta", Recipe::SaveTags, 1));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "Execution of function 'Save Recipe Entry' has failed (Write protection) !"});
    EXPECT_EQ(ReadFileText(BasePath()), before);

    // Protection covers the values, not the name, so the rename goes through where the save was
    // refused.
    ASSERT_TRUE(m_Recipe->RenameEntry(1, "Bravo"));
    EXPECT_EQ(m_Recipe->GetEntryName(1), "Bravo");
    // The 13 characters are the protection mark, a TAB, the name padded to its width of 10 and a
    // second TAB. Line() skips the first line of the file, which is no entry, so Line(1) is the
    // file's third line.
    EXPECT_EQ(Line(1).substr(0, 13), "*\tBravo     \t") << "still protected, name replaced";
    // Temp is right-aligned in six characters, so -7 has blanks in front and the TAB directly
    // behind it.
    EXPECT_NE(Line(1).find("  -7\t"), std::string::npos) << "values kept";
    EXPECT_EQ(m_Services->log.back(), "rename Beta Bravo");
    EXPECT_TRUE(std::filesystem::exists(DataDir() + "Oven.rmod"));
    ExpectWellFormed();
}

TEST_F(RecipeOperations, ProtectionFollowsTheRules)
{
    // Entries 0 and 1 may only change their protection while the permit tag is true.
    EXPECT_FALSE(m_Recipe->ToggleProtection(0));
    // A refused toggle must leave the list as it was.
    EXPECT_FALSE(m_Recipe->GetEntries()[0].isProtected);
    TagOf(RecipeTags::Permit)->Set(true);
    // The protection has to change in memory and in the file, where the mark in front of the name
    // turns from a blank into a star.
    ASSERT_TRUE(m_Recipe->ToggleProtection(0));
    EXPECT_TRUE(m_Recipe->GetEntries()[0].isProtected);
    EXPECT_EQ(Line(0).substr(0, 2), "*\t");
    EXPECT_EQ(m_Services->log.back(), "protect Alpha");
    // No rule covers entry 2.
    TagOf(RecipeTags::Permit)->Set(false);
    ASSERT_TRUE(m_Recipe->ToggleProtection(2));
    std::uint32_t rule = 0;
    // The rule of the standard project covers entries 0 to 1 and carries the value 77; for entry 2
    // the call reports that there is none.
    EXPECT_TRUE(m_Recipe->GetRuleValue(1, rule));
    EXPECT_EQ(rule, 77u);
    EXPECT_FALSE(m_Recipe->GetRuleValue(2, rule));

    // True means refused. Entry 0 was protected above, entry 4 is free, and a negative number
    // counts as protected. The second argument selects the function named in the message, here
    // 'Clear Recipe Entry'.
    EXPECT_TRUE(m_Recipe->RefuseIfProtected(0, 2054));
    EXPECT_FALSE(m_Recipe->RefuseIfProtected(4, 2054));
    EXPECT_TRUE(m_Recipe->RefuseIfProtected(-1, 2054));
    // Two of the three calls refused, so there are two beeps; the free entry 4 causes none.
    EXPECT_EQ(m_Services->beeps, (std::vector<std::string>{"500/100", "500/100"}));
    EXPECT_EQ(Texts().back(),
              "Execution of function 'Clear Recipe Entry' has failed (Write protection) !");
    ExpectWellFormed();
}

TEST_F(RecipeOperations, SaveStoresTheTagsAndLogs)
{
    TagOf(RecipeTags::Temp)->Set(std::int32_t{-321});
    TagOf(RecipeTags::Speed)->Set(1500.0f);
    TagOf(RecipeTags::Note)->Set(std::string("warm"));
    ASSERT_TRUE(m_Recipe->SaveEntryAs(4, "Delta", Recipe::SaveTags, 1));
    // Name 10, Temp 6, Speed 14 and Note 12 characters wide, each field closed by a TAB. The float
    // is written with three exponent digits, although two are accepted when reading. Flag was not
    // set here and is stored as 0.
    EXPECT_EQ(Line(4), " \tDelta     \t  -321\t 1.500000e+003\twarm        \t0\t");
    EXPECT_EQ(m_Services->log.back(), "save Delta");
    // Clear ignores the present tag values: Temp goes back to its initial value 5, although the
    // tag still holds -321, and the name is emptied.
    ASSERT_TRUE(m_Recipe->WriteEntry(4, Recipe::Clear));
    EXPECT_EQ(m_Recipe->GetEntryName(4), "");
    EXPECT_EQ(Line(4), " \t          \t     5\t 0.000000e+000\t            \t0\t")
        << "initial values";
    ExpectWellFormed();
}

TEST_F(RecipeOperations, TabsAndLineEndsInNamesAndTextsBecomeBlanks)
{
    // A TAB ends a field and CR LF ends a line, so stored as they are they would shift or split
    // the entry. Each character becomes one blank, which keeps the length: CR LF turns into two
    // blanks.
    TagOf(RecipeTags::Note)->Set(std::string("a\tb\r\nc"));
    ASSERT_TRUE(m_Recipe->SaveEntryAs(4, "x\ty\r\nz", Recipe::SaveTags, 1));
    ExpectWellFormed();
    EXPECT_EQ(m_Recipe->GetEntryName(4), "x y  z");
    // Emptying the tag first proves that the text checked below was read back from the file.
    TagOf(RecipeTags::Note)->Set(std::string());
    ASSERT_TRUE(m_Recipe->LoadEntry(4, false));
    EXPECT_EQ(TextOf(RecipeTags::Note), "a b  c");
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsInt32(), 5) << "the field after the text is in place";

    // Reads the names from the file again, while m_Recipe could still answer from its own list.
    Recipe fresh(*Manager(), 0);
    EXPECT_EQ(fresh.GetEntryName(4), "x y  z");
}

TEST_F(RecipeOperations, NamesAreCutByCharacters)
{
    // Thirteen characters, of which the width of 10 keeps the first ten. Those ten take 20 bytes
    // in UTF-8, so a cut after ten bytes would leave only five of them.
    ASSERT_TRUE(m_Recipe->SetEntryName(4, "ÄÖÜäöüßéèàxyz"));
    EXPECT_EQ(m_Recipe->GetEntryName(4), "ÄÖÜäöüßéèà");
    // The uncut name is passed again, so saving has to shorten it by itself and keep the line at
    // its fixed length.
    ASSERT_TRUE(m_Recipe->SaveEntryAs(4, "ÄÖÜäöüßéèàxyz", Recipe::SaveTags, 1));
    ExpectWellFormed();
    Recipe fresh(*Manager(), 0);
    EXPECT_EQ(fresh.GetEntryName(4), "ÄÖÜäöüßéèà");
}

TEST_F(RecipeOperations, DuplicateNamesIgnoreCaseAndBlanks)
{
    // Outer blanks are removed before the comparison, and the message shows the name without them.
    EXPECT_FALSE(m_Recipe->RenameEntry(2, "  alpha "));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "The recipe name 'alpha' already exist ! Choose another name."});
    EXPECT_EQ(m_Recipe->GetEntryName(2), "Gamma");
    EXPECT_FALSE(m_Recipe->SaveEntryAs(4, " ALPHA", Recipe::SaveTags, 1));
    EXPECT_EQ(m_Recipe->GetEntryName(4), "") << "the previous name comes back";
    // Blanks alone count as an empty name, which this recipe refuses because its flags require
    // one.
    EXPECT_FALSE(m_Recipe->SaveEntryAs(4, "   ", Recipe::SaveTags, 1));
    EXPECT_EQ(Texts().back(), "Can't save recipe with empty name !");
    EXPECT_TRUE(m_Recipe->RenameEntry(0, "alpha")) << "its own name in another case";
}

TEST_F(RecipeOperations, CopyOntoItselfRewritesAndLoads)
{
    // Source and target are the same, so the values stay and only the name changes. The entry is
    // loaded as well, as the tag and the log show.
    ASSERT_TRUE(m_Recipe->CopyEntry(2, 2));
    EXPECT_EQ(m_Recipe->GetEntryName(2), "2_Gamma") << "unique names get the number";
    EXPECT_EQ(Line(2).substr(0, 13), " \t2_Gamma   \t");
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsInt32(), 100);
    EXPECT_EQ(m_Services->log, (std::vector<std::string>{"start 2_Gamma", "end 2_Gamma"}));

    // The number in the new name is that of the target: Alpha copied from 0 to 4 becomes 4_Alpha.
    ASSERT_TRUE(m_Recipe->CopyEntry(0, 4));
    EXPECT_EQ(m_Recipe->GetEntryName(4), "4_Alpha");
    // Compares from character 13 on, behind mark and name, since the names differ by design.
    EXPECT_EQ(Line(4).substr(13), Line(0).substr(13)) << "the values copied";
    ExpectWellFormed();
}

TEST_F(RecipeOperations, SearchAndSearchNext)
{
    ASSERT_TRUE(m_Recipe->Search("et", false));
    EXPECT_EQ(m_Recipe->GetSearchPosition(), 1);
    // Only Beta contains "et". The failed continuation still moves the position from 1 to 2,
    // whereas a failed new search resets it to -1 and clears the text, as checked below.
    EXPECT_FALSE(m_Recipe->SearchNext(false));
    EXPECT_EQ(m_Recipe->GetSearchPosition(), 2);
    ASSERT_TRUE(m_Recipe->Search("G", true));
    EXPECT_EQ(m_Recipe->GetSearchPosition(), 2);
    EXPECT_FALSE(m_Recipe->Search("alpha", false)) << "case-sensitive";
    EXPECT_EQ(m_Recipe->GetSearchPosition(), -1);
    EXPECT_EQ(m_Recipe->GetSearchText(), "");
    EXPECT_FALSE(m_Recipe->SearchNext(false));
}

TEST_F(RecipeOperations, FindFreeEntrySkipsAProtectedEmptyEntry)
{
    // Entry 3 has no name either but is protected, so 4 is the only candidate. The argument
    // selects the function named in the message: 9 is 'Copy to next', 10 is 'Save to next'.
    EXPECT_EQ(m_Recipe->FindFreeEntry(9), 4);
    // The same number 10 makes the save log "next" where 1 logs "save".
    ASSERT_TRUE(m_Recipe->SaveEntryAs(4, "Epsilon", Recipe::SaveTags, 10));
    EXPECT_EQ(m_Services->log.back(), "next Epsilon");
    EXPECT_EQ(m_Recipe->FindFreeEntry(10), -1);
    EXPECT_EQ(Texts().back(), "Execution of function 'Save to next' has failed (No empty Recipe "
                              "Entry) !");
    EXPECT_EQ(m_Recipe->FindFreeEntry(9), -1);
    EXPECT_EQ(Texts().back(), "Execution of function 'Copy to next' has failed (No empty Recipe "
                              "Entry) !");
}

TEST_F(RecipeOperations, ASaveWhosePlcReadFailsStoresNothing)
{
    Manager()->ReleaseRecipe(0);
    // Temp gets its communication while the recipe is released; the recipe acquired below then has
    // a tag to read from a PLC that does not deliver.
    TagOf(RecipeTags::Temp)->SetCommunicationMask(0x01);
    Tag::PlcAccess::Instance().SetNumberOfCommunications(1);
    m_Recipe = Manager()->AcquireRecipe(0);
    const std::string before = ReadFileText(BasePath());
    // Entry 4 is free and the name is new, so only the failed read can refuse this save.
    EXPECT_FALSE(m_Recipe->SaveEntryAs(4, "Stale", Recipe::SaveTags, 1));
    // The number of communications is shared by the whole process and must not reach the next
    // test.
    Tag::PlcAccess::Instance().SetNumberOfCommunications(0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Execution of function 'Save Recipe Entry' has "
                                                "failed (Communication error) !"});
    EXPECT_EQ(ReadFileText(BasePath()), before);
}

TEST_F(RecipeOperations, RefreshLabelsReadsTheNamesAgain)
{
    Recipe other(*Manager(), 0);
    ASSERT_TRUE(other.RenameEntry(2, "Omega"));
    // A rename through another object goes to the file but not into this list, until RefreshLabels
    // reads it again.
    EXPECT_EQ(m_Recipe->GetEntryName(2), "Gamma");
    ASSERT_TRUE(m_Recipe->RefreshLabels());
    EXPECT_EQ(m_Recipe->GetEntryName(2), "Omega");
}

TEST_F(RecipeOperations, ListingStopsAtALineWithoutTab)
{
    // The manager's recipe is given up before the file under it is rewritten.
    Manager()->ReleaseRecipe(0);
    m_Recipe = nullptr;
    std::string bytes = ReadFileText(BasePath());
    // The TAB after the third entry's name field becomes a blank.
    const std::u16string gamma = u"Gamma     \t";
    std::string pattern;
    for (const char16_t unit : gamma) {
        // The file holds two bytes per character, low byte first. The characters here are plain
        // ASCII, so the second byte is zero.
        pattern += static_cast<char>(unit);
        pattern += '\0';
    }
    const std::size_t at = bytes.find(pattern);
    ASSERT_NE(at, std::string::npos);
    // The TAB is the last of 11 characters, so its low byte lies at offset 20 of the match.
    // Replacing this one byte keeps the file size.
    bytes[at + 2 * (gamma.size() - 1)] = ' ';
    std::ofstream(BasePath(), std::ios::binary | std::ios::trunc) << bytes;
    Recipe damaged(*Manager(), 0);
    // Gamma's line is the damaged one: Alpha and Beta stay, while Gamma and the two intact entries
    // behind it are dropped.
    ASSERT_EQ(damaged.GetEntries().size(), 2u);
    EXPECT_EQ(damaged.GetEntryName(1), "Beta");
    // TearDown releases once, so a use has to be held again.
    m_Recipe = Manager()->AcquireRecipe(0);
}

TEST_F(RecipeOperations, AcquireAndReleaseCountTheUsers)
{
    EXPECT_EQ(Manager()->GetReferenceCount(0), 1);
    // A second acquire hands out the same object and only raises the count.
    EXPECT_EQ(Manager()->AcquireRecipe(0), m_Recipe);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 2);
    Manager()->ReleaseRecipe(0);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 1);
    Manager()->ReleaseRecipe(0);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0);
    Manager()->ReleaseRecipe(0);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0) << "an empty slot is left alone";
    m_Recipe = Manager()->AcquireRecipe(0);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 1);
}

} // namespace
