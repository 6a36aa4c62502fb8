/*
 * Takes tag rows through planning and registration and checks what reaches the communications of
 * the fixture. A test fills rows and address records, TagRegistrationPlan::Build turns
 * registrations into a plan, and TagRegistrar::RegisterAll hands that plan out and yields one mask
 * per planned tag, with bit i standing for communication i. Results are read from the masks, from
 * the tags recorded per communication, and from system messages or log lines. Rows have to be in
 * place before the plan is built. The structure tests render the recorded tag tree as text, so a
 * whole nesting is compared as one string.
 */
#include "PlcFixture.h"

#include <plc/TagRegistration.h>
#include <plc/TagRegistrationPlan.h>

#include <services/LogSetup.h>
#include <support/LogCapture.h>
#include <support/SystemMessageRecorder.h>

#include <core/tag/Tag.h>
#include <datamodel/Data.h>
#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Halyard::Test::MakeRow;
using Halyard::Test::MakeStructureRow;
using Halyard::Test::Member;
using Halyard::Test::NumericAddress;
using Halyard::Test::Registration;
using Kind = kc::Core::AddressedTag::Kind;
using Plc::NoIndex;

// Array index of an address that is no array element. The structure tests give it to the root,
// which is why their trees begin with "Tank{" and not with "Tank#...".
constexpr std::int32_t NoArray = 0x7FFFFFFF;
// In the name id of a member this value opens a sub-structure instead of naming a leaf.
constexpr std::uint32_t BeginMarker = NoIndex;

class TagRegistrationTest : public ::testing::Test
{
protected:
    // The structure tests pass 1 here, so that a successful registration has exactly the mask 1.
    explicit TagRegistrationTest(std::uint8_t count = 3) : fixture(count)
    {
        // Member names: text id n is "mn".
        for (std::uint32_t id = 1; id <= 9; ++id) {
            fixture.runtime.GetTextTable()->Insert(id, "m" + std::to_string(id));
        }
        // Id 20 lies apart from the member ids 1 to 9. Rows and symbolic addresses that refer to
        // it show up as 'Tank' in messages and trees.
        fixture.runtime.GetTextTable()->Insert(20, "Tank");
        // Rows refer to these records by position: index 0 is word 100, index 1 is word 200. Tests
        // that need another record append it and use index 2.
        fixture.addresses = {NumericAddress(100), NumericAddress(200, 1)};
    }

    void UseSymbolicAddresses()
    {
        // From here on the addresses carry "Name" and "Index" instead of "Word", so Describe takes
        // its first branch.
        for (const auto& creator : fixture.creators) {
            creator->numeric = false;
        }
    }

    // Builds the plan of the registrations and registers it.
    std::vector<std::uint8_t> Register(const std::vector<Plc::TagRegistration>& registrations)
    {
        const Plc::CommunicationTable& table = fixture.Table();
        // Tree calls this several times within one test. A fresh plan keeps the entries of one
        // case out of the next.
        plan = Plc::TagRegistrationPlan();
        Plc::TagRegistrationPlan::Build(table, plan, registrations);
        std::vector<std::uint8_t> masks;
        // The masks come in the order in which the plan is worked through, not in the order of the
        // registrations passed in.
        Plc::TagRegistrar(table).RegisterAll(plan, masks);
        return masks;
    }

    // The list of a communication grows with each registration during a test, so a caller that
    // registers repeatedly has to look at its end.
    std::vector<kc::Core::AddressedTag> Registered(std::uint8_t i) const
    {
        return fixture.communications[i]->Registered();
    }

    // The tree of a registration: S{...} and A[...] for aggregates, the leaf's name (symbolic)
    // or word (numeric) and the letter of its data object.
    std::string Describe(const kc::Core::AddressedTag& tag) const
    {
        // Works recursively: an aggregate writes its own name or word, then its parts in order
        // between brackets. An array of word 100 with two elements of word 0 gives "100[0=a 0=b]".
        // A sub-structure without a name gives just "{...}".
        const auto& address = tag.GetAddress();
        std::string text;
        if (const std::string* name = address.Get<std::string>("Name")) {
            text = *name;
            // A missing or negative index adds nothing, so "m4" is a plain member and "m4#0" an
            // array element.
            if (const int* index = address.Get<int>("Index"); index != nullptr && *index >= 0) {
                text += "#" + std::to_string(*index);
            }
        } else if (const std::uint16_t* word = address.Get<std::uint16_t>("Word")) {
            text = std::to_string(*word);
        }
        if (tag.GetKind() == Kind::Simple) {
            // A null data pointer is itself a key and prints "-", while "?" means a data object
            // that is none of the five below. A filler can thus be told from a wrong pointer.
            const auto found = letters.find(tag.GetData());
            return text + "=" + (found != letters.end() ? found->second : "?");
        }
        text += tag.GetKind() == Kind::Array ? "[" : "{";
        for (std::size_t k = 0; k < tag.GetParts().size(); ++k) {
            text += (k > 0 ? " " : "") + Describe(tag.GetParts()[k]);
        }
        return text + (tag.GetKind() == Kind::Array ? "]" : "}");
    }

    // Collects the system messages raised while a test runs; an empty list is how tests state that
    // nothing was reported.
    Halyard::Test::SystemMessageRecorder messages;
    Halyard::Test::PlcFixture fixture;
    Plc::TagRegistrationPlan plan;
    // The values play no part. Only the addresses of these objects matter, as the identity by
    // which Describe recognises which registration ended up in which place.
    DataModel::Data<std::uint16_t> a{0}, b{0}, c{0}, d{0}, e{0};
    std::map<const DataModel::DataAbs*, std::string> letters = {
        {nullptr, "-"}, {&a, "a"}, {&b, "b"}, {&c, "c"}, {&d, "d"}, {&e, "e"}};
};

TEST_F(TagRegistrationTest, ASimpleTagGoesOnlyWhereItHasAnAddress)
{
    // Read and cyclic read (flags 0x0B), cycle 7, address record 1 on communication 2 only.
    fixture.rows = {MakeRow(1, {NoIndex, NoIndex, 1}, 0x0B, 7)};
    // The element number -1 marks a tag that is not part of an aggregate. The expected mask 4 is 1
    // << 2, the one communication for which the row has an address.
    const std::vector<std::uint8_t> masks = Register({Registration(0, -1, &a)});

    EXPECT_EQ(masks, (std::vector<std::uint8_t>{4}));
    EXPECT_TRUE(Registered(0).empty());
    EXPECT_TRUE(Registered(1).empty());
    const std::vector<kc::Core::AddressedTag> tags = Registered(2);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].GetKind(), Kind::Simple);
    EXPECT_EQ(tags[0].GetData(), &a);
    EXPECT_EQ(tags[0].GetIOMode(), 5u);
    EXPECT_EQ(tags[0].GetCycleRate(), 7u);
    EXPECT_EQ(*tags[0].GetAddress().Get<std::string>("Area"), "M");
    EXPECT_EQ(*tags[0].GetAddress().Get<std::uint16_t>("Word"), 200u);
    // Every communication learns that the registration is over.
    for (const auto& communication : fixture.communications) {
        EXPECT_EQ(communication->FinishedCount(), 1);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(TagRegistrationTest, AnArrayIsOneTagWithItsElementsInOrder)
{
    // Rows 1 and 2 get no registration and therefore no mask: the result has one entry for three
    // rows.
    fixture.rows = {MakeRow(3, {0, 0}), MakeRow(3, {0, 0}), MakeRow(0, {0, 0})};
    const std::vector<std::uint8_t> masks =
        Register({Registration(0, 2, &c), Registration(0, 0, &a), Registration(0, 1, &b)});

    // Mask 3 is bits 0 and 1, the two communications with an address. The registrations arrived as
    // elements 2, 0, 1, yet the parts below stand in the order 0, 1, 2, because the element number
    // decides the place.
    ASSERT_EQ(masks, (std::vector<std::uint8_t>{3}));
    for (const std::uint8_t i : {0, 1}) {
        const std::vector<kc::Core::AddressedTag> tags = Registered(i);
        ASSERT_EQ(tags.size(), 1u);
        // The elements carry the same all-zero address: the driver places them.
        EXPECT_EQ(Describe(tags[0]), "100[0=a 0=b 0=c]");
        EXPECT_EQ(tags[0].GetParts()[0].GetIOMode(), 1u);
    }
}

TEST_F(TagRegistrationTest, AggregatesWithoutElementsCountAsAcceptedEverywhere)
{
    // All three rows have an address on communication 0 only, which makes the difference between
    // simple tags and empty aggregates visible in the masks.
    fixture.rows = {MakeRow(1, {0}), MakeRow(4, {0}), MakeStructureRow({}, {0})};
    // The plan is filled by hand, because the case needs an array and a structure entry with no
    // elements at all.
    Plc::TagRegistrationPlan emptyPlan;
    // The entry is keyed by its row. 0xFF permits all eight possible communications, but the
    // result is cut to the three that exist: 7.
    emptyPlan.Arrays().emplace(1, Plc::ArrayPlanEntry{1, {}, 0xFF});
    emptyPlan.Structures()[2] = Plc::StructurePlanEntry{2, {}};
    emptyPlan.Simple().emplace(0, Plc::PlanRecord{});
    emptyPlan.Simple().begin()->second.registration = Registration(0, -1, &a);
    std::vector<std::uint8_t> masks;
    Plc::TagRegistrar(fixture.Table()).RegisterAll(emptyPlan, masks);

    // Simple first, then the arrays, then the structures.
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{1, 7, 7}));
    // The simple tag is the one tag that arrives. The empty aggregates have full masks although
    // nothing was handed to any communication for them.
    EXPECT_EQ(Registered(0).size(), 1u);
    EXPECT_TRUE(Registered(1).empty());
}

TEST_F(TagRegistrationTest, UncreatedCommunicationsAreReportedOnceAndSkipped)
{
    // Uses its own fixture, since the shared one has three communications and the message needs
    // two gaps to show its joined list.
    Halyard::Test::PlcFixture four(4);
    four.SetUncreated(1);
    four.SetUncreated(3);
    four.addresses = {NumericAddress(1)};
    four.rows = {MakeRow(1, {0, 0, 0, 0}), MakeRow(2, {0, 0, 0, 0})};
    const Plc::CommunicationTable& table = four.Table();
    Plc::TagRegistrationPlan fourPlan;
    Plc::TagRegistrationPlan::Build(table, fourPlan,
                                    {Registration(0, -1, &a), Registration(1, 0, &b)});
    std::vector<std::uint8_t> masks;
    Plc::TagRegistrar(table).RegisterAll(fourPlan, masks);

    // Mask 5 is bits 0 and 2, the created communications. Both tags lose the same two
    // communications, but the message appears once, not once per tag.
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{5, 5}));
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"No tags for the communication(s) 1 and 3 are registered, "
                                        "because the communications were not created"}));
    EXPECT_TRUE(four.communications[1]->Registered().empty());
    EXPECT_TRUE(four.communications[3]->Registered().empty());
    // A communication that was not created is not told about the end of the registration either.
    EXPECT_EQ(four.communications[1]->FinishedCount(), 0);
}

TEST_F(TagRegistrationTest, NoCommunicationsGiveZeroMasksAndNoMessage)
{
    Halyard::Test::PlcFixture none(0);
    none.rows = {MakeRow(1, {0}), MakeRow(0, {0})};
    const Plc::CommunicationTable& table = none.Table();
    Plc::TagRegistrationPlan nonePlan;
    Plc::TagRegistrationPlan::Build(table, nonePlan, {Registration(0, -1, &a)});
    // Even with a mask that permits everything, an array without elements gets 0 when there are no
    // communications to accept it. Each planned tag still has its entry in the masks.
    nonePlan.Arrays().emplace(1, Plc::ArrayPlanEntry{1, {}, 0xFF});
    std::vector<std::uint8_t> masks;
    Plc::TagRegistrar(table).RegisterAll(nonePlan, masks);
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(TagRegistrationTest, RefusalsAreReportedPerTagAndCommunication)
{
    fixture.rows = {MakeRow(1, {0, 0, 0})};
    // A false result stands for a communication that refuses the tag. Communication 1 keeps its
    // default and accepts, which leaves mask 2 for both tags.
    fixture.communications[0]->accept = [](const kc::Core::AddressedTag&) { return false; };
    fixture.communications[2]->accept = [](const kc::Core::AddressedTag&) { return false; };
    const std::vector<std::uint8_t> masks =
        Register({Registration(0, -1, &a), Registration(0, -1, &b)});
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{2, 2}));
    // Two tags times two refusing communications make four messages; they are not merged the way
    // the message about uncreated communications is.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>(4, "Communication REJECTES registration of tag"));
}

TEST_F(TagRegistrationTest, AnAddressTheCreatorCannotMakeLeavesTheTagOut)
{
    // Communication i uses record i, and each of the three records is spoiled differently below.
    // The last argument is the text id of 'Tank', which the messages quote.
    fixture.rows = {MakeRow(1, {0, 1, 2}, 0x03, 1, 20)};
    fixture.addresses.push_back(NumericAddress(0xDEAD));
    // This record also keeps the tag off communication 1, but without a message. That is why mask
    // 0 goes with two texts and not three.
    fixture.addresses[1].numeric.words[3] = 0xBEEF;
    // An area number beyond the area names.
    fixture.addresses[0].numeric.area = 9;
    const std::vector<std::uint8_t> masks = Register({Registration(0, -1, &a)});
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{0}));
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    // Compared by its beginning only, so the reason given after the colon may change without
    // breaking the test. The second text is compared in full.
    EXPECT_EQ(texts[0].rfind("Communication 0: Tag address of 'Tank' could not be made: ", 0), 0u);
    EXPECT_EQ(texts[1],
              "Communication 2: Tag address of 'Tank' could not be made: impossible address");
}

TEST_F(TagRegistrationTest, ArrayMaskLimitsTheCommunications)
{
    fixture.rows = {MakeRow(2, {0, 0, 0})};
    const Plc::CommunicationTable& table = fixture.Table();
    // Does not go through Register, because the mask has to be narrowed between building the plan
    // and registering it.
    Plc::TagRegistrationPlan::Build(table, plan, {Registration(0, 0, &a)});
    // The row has an address on all three communications; the mask 0x02 leaves communication 1, so
    // the result is 2.
    plan.Arrays().find(0)->second.communicationMask = 0x02;
    std::vector<std::uint8_t> masks;
    Plc::TagRegistrar(table).RegisterAll(plan, masks);
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{2}));
}

TEST(CommunicationListTest, JoinsTheIndicesAsASentence)
{
    // One index stands alone, the last of several is joined with "and", and the ones before it are
    // separated by commas. The message about uncreated communications shows the same form.
    EXPECT_EQ(Plc::TagRegistrar::FormatCommunicationList({3}), "3");
    EXPECT_EQ(Plc::TagRegistrar::FormatCommunicationList({1, 3}), "1 and 3");
    EXPECT_EQ(Plc::TagRegistrar::FormatCommunicationList({0, 1, 5}), "0, 1 and 5");
}

// Structures on symbolic communications, so that every part shows its name.
class StructureRegistrationTest : public TagRegistrationTest
{
protected:
    StructureRegistrationTest() : TagRegistrationTest(1)
    {
        UseSymbolicAddresses();
        fixture.addresses[0].symbolic.tagId = 20;
        fixture.addresses[0].symbolic.arrayIndex = NoArray;
    }

    // The tree registered for a structure of these members, each registered with the next
    // letter's data object.
    std::string Tree(std::vector<Plc::ElementDescription> members)
    {
        // The one row is replaced for each case, so registrations always refer to row 0 and to
        // members by their position k.
        fixture.rows = {MakeStructureRow(members, {0})};
        std::vector<Plc::TagRegistration> registrations;
        const DataModel::DataAbs* data[] = {&a, &b, &c, &d, &e};
        // Markers take a letter too. In the second case of the nesting test the marker is member 1
        // and uses up b, which is why the leaves read a, c, d, e.
        for (std::size_t k = 0; k < members.size(); ++k) {
            registrations.push_back(
                Registration(0, static_cast<std::int32_t>(k),
                             k < 5 ? const_cast<DataModel::DataAbs*>(data[k]) : nullptr));
        }
        // Tags of earlier cases are still in the list. A successful run adds exactly one, and that
        // one is at the end.
        const std::size_t before = Registered(0).size();
        const std::vector<std::uint8_t> masks = Register(registrations);
        const std::vector<kc::Core::AddressedTag> tags = Registered(0);
        // The text matches no expected tree, so the failed comparison shows the cause, and back()
        // is not called on a list that may be empty.
        if (masks != std::vector<std::uint8_t>{1} || tags.size() != before + 1) {
            return "not registered";
        }
        return Describe(tags.back());
    }
};

TEST_F(StructureRegistrationTest, NestingLevelsBuildTheTree)
{
    // Level 1 is directly below the root. A marker at level n opens a sub-structure whose members
    // have level n + 1, and a later member at a lower level closes what is deeper. A marker at
    // level 2 right at the start therefore opens two braces: m2 at level 3 goes into the inner
    // one, and m3 at level 1 closes both. An array takes name and index from its first element,
    // hence "m1#0[m1#0=a ...]".
    const struct
    {
        const char* what;
        std::vector<Plc::ElementDescription> members;
        const char* tree;
    } cases[] = {
        {"flat members", {Member(1, 1), Member(1, 2)}, "Tank{m1=a m2=b}"},
        {"a sub-structure opened by its marker",
         {Member(1, 1), Member(1, BeginMarker), Member(2, 3), Member(2, 4), Member(1, 5)},
         "Tank{m1=a {m3=c m4=d} m5=e}"},
        {"a marker two levels deeper opens both",
         {Member(2, BeginMarker), Member(3, 2), Member(1, 3)},
         "Tank{{{m2=b}} m3=c}"},
        {"a marker at the level of the open sub-structure closes it first",
         {Member(1, BeginMarker), Member(2, 2), Member(1, BeginMarker), Member(2, 4)},
         "Tank{{m2=b} {m4=d}}"},
        {"array indices 0, 1, 2 form one array",
         {Member(1, 1, 0), Member(1, 1, 1), Member(1, 1, 2), Member(1, 4)},
         "Tank{m1#0[m1#0=a m1#1=b m1#2=c] m4=d}"},
        {"flag bit 1 starts a second array",
         {Member(1, 1, 0), Member(1, 1, 1), Member(1, 1, 2), Member(1, 4, 0, 0x02)},
         "Tank{m1#0[m1#0=a m1#1=b m1#2=c] m4#0[m4#0=d]}"},
        {"an array inside a sub-structure ends with it",
         {Member(1, BeginMarker), Member(2, 2, 0), Member(2, 2, 1), Member(1, 4)},
         "Tank{{m2#0[m2#0=b m2#1=c]} m4=d}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Tree(c.members), c.tree);
    }
}

TEST_F(StructureRegistrationTest, InconsistentLevelsFailTheLoadStep)
{
    // A leaf may not go deeper by itself: level 2 after level 1 needs a marker in between. Level 0
    // belongs to the root, so neither a leaf nor a marker may use it.
    const struct
    {
        const char* what;
        std::vector<Plc::ElementDescription> members;
    } cases[] = {
        {"a leaf two levels deeper", {Member(1, 1), Member(1, 2), Member(2, 3)}},
        {"a leaf at the root's level", {Member(1, 1), Member(0, 2)}},
        {"a sub-structure marker at the root's level", {Member(1, 1), Member(0, BeginMarker)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The returned tree is of no interest. Reaching the next line means that the levels
            // were accepted, which is the failure.
            Tree(c.members);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "GFX file inconsistent: struct level");
        }
    }
}

TEST_F(StructureRegistrationTest, FillersTakeTheirPlaceWithoutData)
{
    fixture.rows = {MakeStructureRow({Member(1, 1), Member(1, 2), Member(1, 3)}, {0})};
    // Members 0 and 1 are not registered. They still appear, with null data, so m3 remains the
    // third part of the structure.
    Register({Registration(0, 2, &c)});
    const std::vector<kc::Core::AddressedTag> tags = Registered(0);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(Describe(tags[0]), "Tank{m1=- m2=- m3=c}");
}

} // namespace

// Tags the project itself leaves without a communication are said in the log, one line per
// cause with the count and the first tags, whatever their number; tags without a PLC row are
// internal and not said.
TEST_F(TagRegistrationTest, TagsTheProjectLeavesWithoutACommunicationAreLoggedPerCause)
{
    // Has to exist before the log is opened, because it supplies the file name.
    Halyard::Test::LogCapture capture;
    OpenLogOutput(capture.FileName());
    // Row 0 is fine; row 1 names address record 9 (there are 2); row 2 has an address only on
    // communication 5 (there are 3); rows 3 to 9 have no address at all.
    fixture.rows = {
        MakeRow(1, {0}), MakeRow(1, {9}),
        MakeRow(1, {Plc::NoIndex, Plc::NoIndex, Plc::NoIndex, Plc::NoIndex, Plc::NoIndex, 0})};
    // These seven rows share one cause, enough to exceed the number of rows a line names.
    for (int row = 3; row <= 9; ++row) {
        fixture.rows.push_back(MakeRow(1, {}));
    }
    std::vector<Plc::TagRegistration> registrations;
    for (std::uint32_t row = 0; row <= 9; ++row) {
        registrations.push_back(Registration(row, -1, &a));
    }
    // Row 42 lies beyond the ten rows and is logged as a cause of its own. NoIndex in the next
    // registration means no PLC row and must not add a line.
    registrations.push_back(Registration(42, -1, &b));
    registrations.push_back(Registration(Plc::NoIndex, -1, &c));
    const std::vector<std::uint8_t> masks = Register(registrations);
    // Closed before the lines are read back, and before the assertion below can leave the test
    // with the log still open.
    CloseLogOutput();
    // Twelve registrations give ten masks: row 42 and NoIndex do not enter the plan, while rows
    // that no communication serves do.
    ASSERT_EQ(masks.size(), 10u);

    std::vector<std::string> warnings;
    for (const std::string& line : capture.Lines()) {
        if (line.find("served by no communication") != std::string::npos) {
            warnings.push_back(line);
        }
    }
    const auto said = [&](const std::string& text) {
        for (const std::string& line : warnings) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    // Four causes, four lines: missing address record, missing communication, no address at all,
    // missing row.
    EXPECT_EQ(warnings.size(), 4u) << capture.Text();
    EXPECT_TRUE(said("1 tag is served by no communication, because its address record does not "
                     "exist (the project has 2 address records): row 1"))
        << capture.Text();
    EXPECT_TRUE(said("because its communication 5 does not exist (the project has 3 "
                     "communications): row 2"))
        << capture.Text();
    // Five of the seven are named.
    EXPECT_TRUE(said("7 tags are served by no communication, because it has an address on no "
                     "communication: row "))
        << capture.Text();
    // The loop alone would pass if no line matched; the check just above makes sure that there is
    // one.
    for (const std::string& line : warnings) {
        if (line.find("address on no communication") != std::string::npos) {
            std::size_t named = 0;
            // Each named row is written as "row " and its number, so counting that word counts the
            // rows. Seven minus the five named gives the "2 more" checked below.
            for (std::size_t at = line.find("row "); at != std::string::npos;
                 at = line.find("row ", at + 1)) {
                ++named;
            }
            EXPECT_EQ(named, 5u) << line;
            EXPECT_NE(line.find(" and 2 more"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(said("because its tag row does not exist (the project has 10 tag rows): row 42"))
        << capture.Text();
}
