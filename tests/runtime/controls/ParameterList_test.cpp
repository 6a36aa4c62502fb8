// Parameter lists read from a prjgen project: the insertion order of every sort mode against
// the scan it stands for, conditions, sort functions and sort buttons, and bad sections.
#include "ControlFixture.h"
#include "support/FakeRunnerGUI.h"
#include "support/TempDir.h"

#include <controls/ParameterList.h>

#include <project/ProjectFile.h>
#include <project/SectionStream.h>

#include <ProjectDescription.h>
#include <ProjectWriter.h>

#include <kit/GUICompositeObject.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace Halyard::Test;

namespace {

// Stands in for the table that owns a list. A rebuild takes the groups to insert from here and
// reports back through OnListRebuilt, so the counter shows whether a sort request led to a rebuild
// or was dropped.
class FakeTable final : public ParameterList::TableAbs
{
public:
    const std::vector<uint16_t>& GetGroups() const override { return groups; }
    void OnListRebuilt() override { ++rebuilds; }
    std::vector<uint16_t> groups{1};
    // Counts over the whole test and is never reset, so later checks compare against a saved
    // value.
    int rebuilds = 0;
};

// One parameter entry as both LoadParams and ScanOrder see it. Its position in the vector is the
// entry index that the expected orders are written in.
struct Param
{
    uint32_t id;
    uint32_t description; // 0xFFFF: none
    uint16_t group = 1;
};

// Runs each test through the real path: JSON text, project writer, file on disk, section reader,
// list. A wrong order can therefore come from the written section as well as from the sorting.
class ParameterListTest : public ControlTest
{
protected:
    // Writes the project of these parameter entries (plus extra JSON fields per entry) and
    // reads its section into the list.
    bool Load(const std::vector<std::string>& entries, uint32_t extraCount = 0)
    {
        std::string json = R"({"parameters": [)";
        // Each entry is the inside of a JSON object without its braces; the comma goes before
        // every entry but the first, so an empty vector still gives a valid empty array.
        for (size_t i = 0; i < entries.size(); ++i)
            json += (i ? "," : "") + std::string("{") + entries[i] + "}";
        json += "]}";
        std::istringstream in(json);
        PrjTools::Description description;
        std::string error;
        // EXPECT and ADD_FAILURE are used here because the ASSERT macros return without a value
        // and so don't compile in a function that returns bool.
        EXPECT_TRUE(PrjTools::ParseDescription(in, description, error)) << error;
        EXPECT_TRUE(PrjTools::WriteProject(description, dir.Path().string(), error)) << error;
        // The count can only be falsified after the writer has finished, and before the file is
        // opened for reading.
        if (extraCount != 0)
            PatchCount(dir.Path() / "appl" / PrjTools::ProjectFileName(description),
                       static_cast<uint32_t>(entries.size()) + extraCount);
        Project::ProjectFile file(dir.Path().string() + "/", "Local");
        if (!file.Open()) {
            ADD_FAILURE() << "the project did not open";
            return false;
        }
        Project::SectionStream stream(file.GetStream());
        return list.ReadEntries(
            stream, file.GetHeader().Section(Project::SectionId::ParameterLists), nullptr);
    }
    // Overwrites two bytes in place, low byte first: 1002 is 0x03EA and is written as EA 03. A
    // count above 65535 would lose its upper bits.
    static void PatchCount(const std::filesystem::path& path, uint32_t count)
    {
        // Opening for both reading and writing keeps the existing content; an output-only stream
        // would truncate the project.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The position is fixed, so anything that shifts the bytes written before it makes this
        // patch hit something else.
        f.seekp(266);
        const char bytes[2] = {static_cast<char>(count), static_cast<char>(count >> 8)};
        f.write(bytes, 2);
    }
    // The numbers are written in decimal, so a description of 0xFFFF reaches the JSON as 65535.
    bool LoadParams(const std::vector<Param>& params)
    {
        std::vector<std::string> entries;
        for (const Param& p : params)
            entries.push_back("\"id\": " + std::to_string(p.id) +
                              ", \"description\": " + std::to_string(p.description) +
                              ", \"group\": " + std::to_string(p.group));
        return Load(entries);
    }
    // Reduces the list to entry indices in display order. FindList is dereferenced unchecked, so
    // the list must have been defined before.
    std::vector<uint16_t> Order(uint16_t listId) const
    {
        std::vector<uint16_t> out;
        for (const auto& item : list.FindList(listId)->items)
            out.push_back(item.entry);
        return out;
    }
    // Runs the three steps a table needs: define the list, set its sort flags, fill it. The
    // rebuild is forced because a list that is already filled would otherwise keep the order of
    // the previous flags, which matters to the tests that call this in a loop.
    std::vector<uint16_t> Build(uint8_t flags, uint16_t listId = 7)
    {
        list.DefineList(listId);
        list.SetListFlags(listId, flags);
        EXPECT_TRUE(list.Rebuild(table, listId, true));
        return Order(listId);
    }

    TempDir dir;
    // Its texts map a description id to the string that the sort by description compares.
    FakeRunnerGUI runner;
    FakeTable table;
    ParameterList list;
};

// The scan the insertion position stands for: the first item that stops it.
std::vector<uint16_t> ScanOrder(const std::vector<Param>& params,
                                const std::map<uint32_t, std::string>& texts, uint8_t flags)
{
    // An id without a text, 0xFFFF included, counts as the empty string, so such entries come
    // first when ascending and last when descending.
    const auto text = [&](uint32_t id) {
        const auto found = texts.find(id);
        return found != texts.end() ? found->second : std::string();
    };
    const bool descending = (flags & 0x80) != 0;
    std::vector<uint16_t> items;
    for (uint16_t e = 0; e < params.size(); ++e) {
        // Group 1 is also what FakeTable asks for by default; the two must agree for the orders to
        // be comparable.
        if (params[e].group != 1)
            continue;
        size_t at = 0;
        for (; at < items.size(); ++at) {
            const Param& other = params[items[at]];
            bool stop;
            // The id bit is tested first and wins when both key bits are set, so 0x60 sorts like
            // 0x20 and 0xE0 like 0xA0.
            if (flags & 0x20) {
                // The comparison differs for equal ids. Ascending stops at an equal id, so with
                // ids 5, 3, 5 the third entry lands before the first: 1, 2, 0. Descending passes
                // equal ids and puts the later one behind.
                stop = descending ? other.id < params[e].id : other.id >= params[e].id;
            } else {
                // Without a key bit only the new entry's key is empty, while the items already
                // present are still compared by their texts. Ascending therefore stops at the
                // first item with a text, and descending never stops, since no string is less than
                // an empty one.
                const std::string key = (flags & 0x40) ? text(params[e].description) : "";
                const std::string otherKey = text(other.description);
                // Both comparisons are strict, so equal texts stay in file order in either
                // direction.
                stop = descending ? otherKey < key : otherKey > key;
            }
            if (stop)
                break;
        }
        // If nothing stopped the scan, the position equals the size and the entry is appended.
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), e);
    }
    return items;
}

} // namespace

TEST_F(ParameterListTest, InsertionOrderOfEverySortMode)
{
    runner.texts = {{1, "b"}, {2, "a"}, {3, "c"}};
    // Equal ids (0 and 2), equal texts (0 and 2), an entry without text (3), another group (5).
    ASSERT_TRUE(LoadParams({{5, 1}, {3, 2}, {5, 1}, {9, 0xFFFF}, {1, 3}, {4, 2, 2}}));
    ASSERT_EQ(6u, list.GetEntryCount());
    struct Case
    {
        uint8_t flags;
        std::vector<uint16_t> order;
    };
    // For 0x00 the list grows as 0, then 1 0, then 2 1 0. Entry 3 has no text and still goes to
    // the front; entry 4 then passes it and stops at 2, which gives 3 4 2 1 0.
    const Case cases[] = {
        {0x20, {4, 1, 2, 0, 3}}, // by id: the later of equal ids first
        {0xA0, {3, 0, 2, 1, 4}}, // by id descending: the later of equal ids last
        {0x40, {3, 1, 0, 2, 4}}, // by description: equal texts in file order
        {0xC0, {4, 0, 2, 1, 3}},
        {0x00, {3, 4, 2, 1, 0}}, // no key: before the first item with a text
        {0x80, {0, 1, 2, 3, 4}}, // no key, descending: after all
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.order, Build(c.flags)) << "flags " << int(c.flags);
    // One callback for each forced rebuild, six cases in all.
    EXPECT_EQ(6, table.rebuilds);

    // Group 2 holds only entry 5 with id 4, which belongs between ids 3 and 5. The order in which
    // the groups are named has no influence on the result.
    table.groups = {2, 1, 2};
    list.SetListFlags(7, 0x20);
    list.Rebuild(table, 7, true);
    EXPECT_EQ((std::vector<uint16_t>{4, 1, 5, 5, 2, 0, 3}), Order(7))
        << "a group named twice inserts its entries twice";
}

TEST_F(ParameterListTest, BinarySearchInsertMatchesTheScan)
{
    // The fixed seed gives the same entries on every run, so a failure can be repeated.
    std::minstd_rand random(41);
    const auto next = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    std::vector<Param> params;
    // With 300 entries and only 40 ids and 30 texts, duplicates are certain, and equal keys are
    // where a binary search most easily departs from the scan. About a third of the entries are in
    // group 1.
    for (uint32_t i = 0; i < 300; ++i)
        params.push_back(
            {next(40), next(12) == 0 ? 0xFFFFu : next(30), static_cast<uint16_t>(next(3))});
    // The texts are runs of one letter, so many are prefixes of others and some are equal: 2 and
    // 17 both give "eee". Every fourth ends in a two-byte UTF-8 character, which brings bytes
    // above 0x7F into the comparison.
    for (uint32_t t = 0; t < 30; ++t)
        runner.texts[t] = std::string(1 + t % 3, static_cast<char>('a' + (t * 7) % 5)) +
                          (t % 4 == 0 ? "\xC3\xA9" : "");
    ASSERT_TRUE(LoadParams(params));
    for (uint8_t flags : {0x00, 0x20, 0x40, 0x80, 0xA0, 0xC0, 0x60, 0xE0})
        EXPECT_EQ(ScanOrder(params, runner.texts, flags), Build(flags)) << "flags " << int(flags);
}

TEST_F(ParameterListTest, ConditionsDecideVisibilityAndLocks)
{
    ASSERT_TRUE(Load({
        R"("id": 1, "group": 1, "keyboard": 65001, "valueTag": 100, "hide": [{"tag": 101, "state": 1}])",
        // The hide condition on a tag that does not exist is left out.
        R"("id": 2, "group": 1, "valueTag": 100, "hide": [{"tag": 999, "state": 0}, {"tag": 102}],
           "lock": [{"tag": 103, "state": 1}])",
        // A count above four reads four: the hide references after them are no lock conditions.
        R"("id": 3, "group": 1, "hide": [{"tag": 104}], "lockCount": 9, "hideCount": 200)",
    }));
    Build(0x20);
    ParameterList::Entry* first = list.GetEntryAt(7, 0);
    ParameterList::Entry* second = list.GetEntryAt(7, 1);
    ParameterList::Entry* third = list.GetEntryAt(7, 2);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(nullptr, list.GetEntryAt(7, 3));
    EXPECT_EQ(nullptr, list.GetEntryAt(7, -1));
    EXPECT_EQ(nullptr, list.GetEntryAt(8, 0));
    EXPECT_EQ(1u, second->hide.size());
    // Entry 3 has no lock condition although its stored count is 9, while its one hide condition
    // is still found with a count of 200.
    EXPECT_EQ(0u, third->lock.size());
    EXPECT_EQ(1u, third->hide.size());
    EXPECT_FALSE(third->IsLocked());

    // Hide conditions expecting "false" hold while their tags are 0.
    EXPECT_EQ(1, list.GetVisibleCount(7));
    EXPECT_TRUE(first->IsVisible());
    // TagAt(2) is the tag that the conditions name as 102, and likewise for the others. The first
    // two settings reveal entries 2 and 3; the third fulfils the condition of entry 1 and hides
    // it.
    TagAt(2)->Set(int32_t{1});
    TagAt(4)->Set(int32_t{1});
    TagAt(1)->Set(int32_t{1});
    list.UpdateVisibility(7);
    EXPECT_EQ(2, list.GetVisibleCount(7));
    EXPECT_FALSE(first->IsVisible());
    // The item keeps the visibility found by the last update, beside the entry's own answer.
    EXPECT_EQ(0, list.FindList(7)->items[0].state);

    EXPECT_FALSE(second->IsLocked());
    // The lock follows its tag at once, without an update call such as the visibility needs.
    TagAt(3)->Set(int32_t{1});
    EXPECT_TRUE(second->IsLocked());
    EXPECT_TRUE(second->UsesLockTag(103));
    EXPECT_TRUE(second->UsesValueTag(100));
    // Entry 3 has no value tag, and an id with all bits set must not be taken for a match.
    EXPECT_FALSE(third->UsesValueTag(0xFFFFFFFF));
    EXPECT_TRUE(list.HasHideTag(7, 104));
    EXPECT_FALSE(list.HasHideTag(7, 103));
    EXPECT_FALSE(list.HasHideTag(9, 104));
    EXPECT_EQ(65001, first->keyboard);
    EXPECT_EQ(ParameterList::NoKeyboard, second->keyboard);

    // The control observes every value, lock and hide tag of the list.
    CGUICompositeObject screen(nullptr, CGUIRect(0, 0, 100, 100));
    Controls::ControlBase control(&screen, &host, false, false, false);
    list.AttachObservers(control, 7);
    // Six references, not six tags: value tag 100 twice, hide tags 101, 102 and 104, and lock tag
    // 103. The condition on tag 999 was dropped and adds none.
    EXPECT_EQ(6u, host.subscriptions.size());
    list.DetachObservers(control, 7);
    EXPECT_EQ(0u, host.subscriptions.size());
}

TEST_F(ParameterListTest, SortFunctionsSetTheFlagsAndRebuild)
{
    runner.texts = {{1, "b"}, {2, "a"}};
    ASSERT_TRUE(LoadParams({{5, 1}, {3, 2}, {0, 1}}));
    Build(0x20);
    Tag::Value* byId = list.GetSortByIdValue(7);
    Tag::Value* byText = list.GetSortByDescriptionValue(7);
    Tag::Value* descending = list.GetSortDescendValue(7);
    ASSERT_TRUE(byId && byText && descending);
    EXPECT_EQ(1, byId->AsInt32());
    EXPECT_EQ(0, descending->AsInt32());
    EXPECT_EQ(nullptr, list.GetSortByIdValue(8));

    // Build has already caused a rebuild, so the checks below count from here.
    const int rebuilds = table.rebuilds;
    list.SortDescend(table, 7, 0);
    EXPECT_EQ(rebuilds, table.rebuilds) << "already ascending: not even a rebuild";
    // 0xFFFF toggles the direction, while 0 and 1 ask for a fixed one and do nothing if it is
    // already set.
    list.SortDescend(table, 7, 0xFFFF);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), Order(7));
    EXPECT_EQ(1, descending->AsInt32());
    list.SortDescend(table, 7, 1);
    EXPECT_EQ(rebuilds + 1, table.rebuilds);
    list.SortDescend(table, 7, 0xFFFF);
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 0}), Order(7));

    // The key changes but the direction stays ascending: "a" first, then the two "b" entries in
    // file order.
    list.SortByDescription(table, 7);
    EXPECT_EQ((std::vector<uint16_t>{1, 0, 2}), Order(7));
    // The two key values exclude each other; choosing one key clears the value of the other.
    EXPECT_EQ(0, byId->AsInt32());
    EXPECT_EQ(1, byText->AsInt32());
    list.SortById(table, 7);
    EXPECT_EQ(1, byId->AsInt32());
    EXPECT_EQ(0, byText->AsInt32());

    // The flags of a table read again overwrite the sort order, and the buttons follow.
    list.SetListFlags(7, 0xC0);
    EXPECT_EQ(0, byId->AsInt32());
    EXPECT_EQ(1, byText->AsInt32());
    EXPECT_EQ(1, descending->AsInt32());

    // Without force a filled list stays as it is.
    EXPECT_TRUE(list.Rebuild(table, 7, false));
    // The flags are 0xC0 by now, which would give 0, 2, 1. The old order shows that setting flags
    // alone moves no item.
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 0}), Order(7));
    // List 8 must still be undefined for these refusals, so they come before the visible count
    // below, which defines it.
    EXPECT_FALSE(list.Rebuild(table, 8, false));
    EXPECT_FALSE(list.SetListFlags(8, 0));
    EXPECT_EQ(0, list.GetItemCount(8));
    EXPECT_EQ(0, list.GetVisibleCount(8));
    EXPECT_NE(nullptr, list.FindList(8)) << "asking the visible count defines the list";

    // A clear without force does nothing while the list has a user.
    list.AddUser(7);
    list.ClearList(7, false);
    EXPECT_EQ(3, list.GetItemCount(7)) << "still in use";
    list.RemoveUser(7);
    list.ClearList(7, false);
    EXPECT_EQ(0, list.GetItemCount(7));
}

TEST_F(ParameterListTest, SortButtonsReadBeforeTheirTableGetTheirStateOnDefinition)
{
    ASSERT_TRUE(LoadParams({{5, 1}}));
    CGUICompositeObject screen(nullptr, CGUIRect(0, 0, 100, 100));
    auto* kitObject = new CGUIObject(&screen, 0, 0, 10, 10);
    Controls::ValueControlBase early(kitObject, &host, nullptr, true, false, false);
    auto* goneObject = new CGUIObject(&screen, 0, 0, 10, 10);
    auto gone = std::make_unique<Controls::ValueControlBase>(goneObject, &host, nullptr, true,
                                                             false, false);
    // The first button waits for two lists at once, so serving list 7 must leave its wait for list
    // 9 untouched.
    list.AddSortByIdCommand(7, &early);
    list.AddSortDescendCommand(7, gone.get());
    list.AddSortByDescriptionCommand(9, &early);
    EXPECT_FALSE(early.HasValueChangeAction());
    EXPECT_EQ(1u, list.GetWaitingCount(7, ParameterList::ByIdState));
    // The button and its kit object both go before the list is defined; serving the waiting entry
    // afterwards would use a destroyed control.
    gone.reset();
    delete goneObject;

    list.DefineList(7);
    EXPECT_TRUE(early.HasValueChangeAction());
    ASSERT_NE(nullptr, early.GetBinding());
    // The button is bound to the list's own state value, so later sort changes reach it without
    // another call.
    EXPECT_EQ(list.GetSortByIdValue(7), early.GetBinding()->GetValue());
    EXPECT_EQ(0u, list.GetWaitingCount(7, ParameterList::ByIdState));
    EXPECT_EQ(0u, list.GetWaitingCount(7, ParameterList::DescendingState))
        << "a button that went is dropped, not served";
    EXPECT_EQ(1u, list.GetWaitingCount(9, ParameterList::ByDescriptionState))
        << "its list is never defined";

    // A button read after its table gets its action at once.
    Controls::ValueControlBase late(new CGUIObject(&screen, 0, 0, 10, 10), &host, nullptr, true,
                                    false, false);
    list.AddSortDescendCommand(7, &late);
    EXPECT_TRUE(late.HasValueChangeAction());
}

TEST_F(ParameterListTest, SectionsPastTheFileAreRefused)
{
    // The section claims 1002 entries and holds two.
    EXPECT_FALSE(Load({R"("id": 1)", R"("id": 2)"}, 1000));
    EXPECT_EQ(0u, list.GetEntryCount()) << "nothing of a short section is kept";
    // A count of zero is a valid section, unlike a short one. The same list reads it, so the
    // refused read has not left it unusable.
    EXPECT_TRUE(Load({}));
    EXPECT_EQ(0u, list.GetEntryCount());
}
