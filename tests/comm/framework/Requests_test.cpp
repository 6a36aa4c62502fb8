// Reads, writes and the read of all registered tags against the scripted client.
#include "Fixture.h"

#include <support/ManualClock.h>

#include <gtest/gtest.h>

namespace {

using namespace Halyard::Test;
using kc::Core::DataList;

struct RequestTest : ::testing::Test
{
    // The order of the members matters: the clock must exist before the scope that refers to it,
    // and the proxy and client before the scheduler built from them.
    ManualClock clock;
    ScopedClock scoped{clock};
    ScopedErrorCollector errors;
    kc::Error::Proxy proxy;
    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    Scheduler scheduler{client, proxy};
    Word a, b, c, readOnly, writeOnly, missing;

    void SetUp() override
    {
        // Access bits used below: 1 is readable, 2 writable, 3 both. The words lie ten apart,
        // close enough for a list read to join them, but each tag is registered separately and
        // stays its own registry entry.
        scheduler.SetActive(true);
        scheduler.RegisterTags(Block(Leaf(&a, 10, 3)));
        scheduler.RegisterTags(Block(Leaf(&b, 20, 3)));
        scheduler.RegisterTags(Block(Leaf(&c, 30, 3)));
        scheduler.RegisterTags(Block(Leaf(&readOnly, 40, 1)));
        scheduler.RegisterTags(Block(Leaf(&writeOnly, 50, 2)));
    }

    // Runs one request and checks the contract shared by all of them: the completion is called
    // once, before the call returns, with the same result that is returned.
    template <class Op> std::pair<bool, int> Run(Op op)
    {
        // Starts at -1, so a completion that was not called matches neither false nor true.
        int completed = -1;
        int calls = 0;
        const bool result = op([&](bool ok) {
            completed = ok;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(completed, result);
        return {result, calls};
    }
    bool Read(const DataList& list)
    {
        return Run([&](auto done) { return scheduler.Read(list, done); }).first;
    }
    bool Write(const DataList& list)
    {
        return Run([&](auto done) { return scheduler.Write(list, done); }).first;
    }
};

TEST_F(RequestTest, ReadsEachTagOnceAndSkipsTagsWithoutTheReadBit)
{
    // An empty list is a success and sends nothing.
    EXPECT_TRUE(Read({}));
    EXPECT_EQ(client->Count(), 0u);

    Word second;
    auto list = std::make_shared<ValueList>(&a);
    Word x;
    auto twoObjects = std::make_shared<ValueList>(&x);
    // One record holding two objects, the second 16 bits further on. Asking for both must send one
    // request, R60, not one per object.
    twoObjects->Add(16, kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(&second));
    scheduler.RegisterTags({Record(0, 1, Leaf(&x, 60, 0).GetAddress(), twoObjects)});
    // The write-only tag is left out of the requests without making the read fail.
    EXPECT_TRUE(Read({&x, &second, &writeOnly}));
    EXPECT_EQ(client->Trace(), "R60");
    EXPECT_EQ(client->Served(), 2);
    EXPECT_TRUE(client->State());
}

TEST_F(RequestTest, AnUnregisteredObjectFailsTheReadWithoutAnyRequest)
{
    // Tag a is registered and could be read, but the whole list is looked up before anything is
    // sent, so it is not read either.
    EXPECT_FALSE(Read({&a, &missing}));
    EXPECT_EQ(client->Count(), 0u);
    EXPECT_EQ(errors->Texts(), std::vector<std::string>{"Tried to read non-registered tag(s)"});
}

TEST_F(RequestTest, AFailingTagEndsTheReadAndSetsTheStateFalse)
{
    client->Fail(20, 4);
    EXPECT_FALSE(Read({&a, &b, &c}));
    const auto trace = client->Trace();
    // The first request is the joined block, which holds word 20 and fails; the tags are then read
    // singly. Searching from position 0 only makes this a test of the beginning.
    EXPECT_EQ(trace.rfind("R10 ", 0), 0u) << "the block first: " << trace;
    EXPECT_NE(trace.find("R20"), std::string::npos);
    // The first "R20" must also be the last three characters, so the failing tag is tried once and
    // c is not read after it.
    EXPECT_EQ(trace.find("R20"), trace.size() - 3) << "nothing after the failing tag: " << trace;
    EXPECT_FALSE(client->State());
    // Only the failure of the single tag counts; the failed block before it does not.
    EXPECT_EQ(client->Failed(), 1);
    EXPECT_EQ(errors->Count("request failed at word 20"), 1u);
}

// A PLC that refuses a tag answered: that tag fails alone, the tags after it are still read, and
// the state stays connected through the refused reads and writes.
TEST_F(RequestTest, ARefusedTagFailsAloneAndTheStateStaysConnected)
{
    client->Refuse(20);
    EXPECT_FALSE(Read({&a, &b, &c}));
    // The first R10 is the block, refused because of word 20. The single reads follow, and unlike
    // after a failure they go on to R30.
    EXPECT_EQ(client->Trace(), "R10 R10 R20 R30");
    EXPECT_TRUE(client->State());
    EXPECT_EQ(client->Failed(), 1);
    EXPECT_EQ(errors->Count("request refused at word 20"), 1u);

    client->Clear();
    EXPECT_FALSE(Write({&b}));
    EXPECT_TRUE(client->State());
    EXPECT_FALSE(Run([&](auto done) { return scheduler.ReadAllRegisteredTags(done); }).first);
    // One write of b plus four reads, for a, b, c and readOnly. Clear() emptied the list of calls
    // but word 20 is still refused.
    EXPECT_EQ(client->Calls().size(), 5u) << "the read of all tags goes on past the refused one";
    EXPECT_TRUE(client->State());
}

// The three tags lie within one block's reach: one request serves them, until one of its words
// fails; then the tags go out one by one, as far as the failing one.
TEST_F(RequestTest, NeighbouringTagsAreReadInOneBlockAndAFailingBlockTagByTag)
{
    // The list order c, a, b has no effect: the block starts at the lowest word.
    EXPECT_TRUE(Read({&c, &a, &b}));
    EXPECT_EQ(client->Trace(), "R10");
    ASSERT_EQ(client->Calls().size(), 1u);
    // Words 10 to 30 inclusive are 21 registers, including the words between the tags.
    EXPECT_EQ(client->Calls()[0].bits, 21 * 16);
    EXPECT_EQ(client->Served(), 3);

    client->Clear();
    // The last argument limits the failure to one request. The block uses it up, so the single
    // reads after it succeed.
    client->Fail(20, 4, 1);
    EXPECT_TRUE(Read({&a, &b, &c})) << "the block fails once, the tags then succeed";
    EXPECT_EQ(client->Trace(), "R10 R10 R20 R30");
    EXPECT_TRUE(client->State());
    EXPECT_EQ(client->Failed(), 0);
    EXPECT_EQ(errors->Texts(), std::vector<std::string>{}) << "the block's failure is no tag's";
}

TEST_F(RequestTest, WritesEveryTagAndFailsWhenOneFails)
{
    client->Fail(20, 4);
    EXPECT_FALSE(Write({&a, &b, &c}));
    // Writes are not joined into blocks, and a failing one does not stop the rest: three tags give
    // three calls, c included.
    EXPECT_EQ(client->Calls().size(), 3u);
    client->Succeed(20);
    client->Fail(30, 6);
    EXPECT_TRUE(Write({&c})) << "a failure of error class 6 counts as success";
}

TEST_F(RequestTest, NonWritableTagsFailTheWriteWithOneThrottledError)
{
    EXPECT_FALSE(Write({&readOnly, &a}));
    // The tag that may not be written fails the list, but the writable one is still sent.
    EXPECT_EQ(client->Trace(), "W10");
    EXPECT_EQ(errors->Count("Tag not declared writable"), 1u);
    EXPECT_FALSE(Write({&readOnly}));
    // The count is still 1 although the second write failed as well: the same error is held back
    // until the clock has moved on by 5001 ms.
    EXPECT_EQ(errors->Count("Tag not declared writable"), 1u);
    clock.AdvanceMs(5001);
    EXPECT_FALSE(Write({&readOnly}));
    EXPECT_EQ(errors->Count("Tag not declared writable"), 2u);
}

// A status word: written cyclically by the driver, and at once when the panel changes it, even
// without the write bit.
TEST_F(RequestTest, ATagWrittenCyclicallyTakesAnImmediateWrite)
{
    Word status;
    // Bits 1 and 8 without 2: the bit for cyclic writing alone is enough to let an immediate write
    // through.
    scheduler.RegisterTags(Block(Leaf(&status, 60, 1 | 8)));
    EXPECT_TRUE(Write({&status}));
    EXPECT_EQ(client->Trace(), "W60");
    EXPECT_EQ(errors->Count("Tag not declared writable"), 0u);
}

TEST_F(RequestTest, AnUnregisteredObjectFailsTheWriteWithoutAnyRequest)
{
    // As with reads, the lookup of the whole list comes first, so the registered tag a is not
    // written.
    EXPECT_FALSE(Write({&a, &missing}));
    EXPECT_EQ(client->Count(), 0u);
    EXPECT_EQ(errors->Texts(), std::vector<std::string>{"Tried to write non-registered tag(s)"});
}

TEST_F(RequestTest, ReadAllReadsEveryReadableRegistryEntry)
{
    EXPECT_TRUE(Run([&](auto done) { return scheduler.ReadAllRegisteredTags(done); }).first);
    // One request per readable entry: a, b, c and readOnly. The write-only tag is skipped, and
    // entries are not joined here as they are in a list read.
    EXPECT_EQ(client->Calls().size(), 4u);
}

TEST_F(RequestTest, AnInactiveSchedulerFailsEveryRequestQuietly)
{
    // Being inactive is an ordinary state, so requests fail without an error text, yet Run() still
    // requires their completion to be called.
    scheduler.SetActive(false);
    EXPECT_FALSE(Read({&a}));
    EXPECT_FALSE(Write({&a}));
    EXPECT_FALSE(Run([&](auto done) { return scheduler.ReadAllRegisteredTags(done); }).first);
    EXPECT_EQ(client->Count(), 0u);
    EXPECT_TRUE(errors->Texts().empty());
    EXPECT_FALSE(scheduler.Read({&a}, {})) << "an empty completion is skipped";
}

} // namespace
