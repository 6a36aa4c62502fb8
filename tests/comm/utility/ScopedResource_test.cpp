/*
 * Checks when the two owner types release what they hold, and that they do so once. The fixture
 * builds owners whose deleters append the handle to a shared list, and the tests compare that list
 * after a reset, a move, a close or the end of a block. The handles are plain numbers that are
 * never dereferenced.
 */
#include <util/ScopedResource.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tiller::Utility::ScopedHandle;
using Tiller::Utility::ScopedResource;

// Records every handle a deleter was called with.
class ScopedOwnerTest : public testing::Test
{
protected:
    // The deleter captures the fixture, so an owner made here must not outlive the test.
    ScopedResource Resource(intptr_t value)
    {
        return ScopedResource(reinterpret_cast<void*>(value), [this](void* handle) {
            m_Freed.push_back(reinterpret_cast<intptr_t>(handle));
        });
    }
    ScopedHandle Handle(intptr_t value)
    {
        return ScopedHandle(value, [this](intptr_t handle) { m_Freed.push_back(handle); });
    }

    // Keeps the order of the releases, so a comparison also shows which handle went first.
    std::vector<intptr_t> m_Freed;
};

TEST_F(ScopedOwnerTest, EmptyOwnersCallNoDeleter)
{
    {
        // The owners live in an inner block so that their destructors have run before the list is
        // checked.
        ScopedResource none;
        ScopedResource null = Resource(0);
        ScopedHandle invalid = Handle(-1);
        ScopedHandle defaulted;
        EXPECT_FALSE(null.IsValid());
        EXPECT_FALSE(invalid.IsValid());
        EXPECT_EQ(defaulted.Get(), -1);
        invalid.Close();
    }
    EXPECT_TRUE(m_Freed.empty());
}

TEST_F(ScopedOwnerTest, DescriptorZeroIsAHandleNotNone)
{
    {
        // The two types differ in what counts as empty: null for ScopedResource, -1 for
        // ScopedHandle, which leaves 0 as a real handle.
        ScopedHandle standardInput = Handle(0);
        EXPECT_TRUE(standardInput.IsValid());
    }
    EXPECT_EQ(m_Freed, std::vector<intptr_t>{0});
}

TEST_F(ScopedOwnerTest, ResetReleasesTheOldHandleOnce)
{
    ScopedResource owner = Resource(1);
    owner.Reset(reinterpret_cast<void*>(2), [this](void* handle) {
        // The factor tells the new deleter from the first one: handle 2 is recorded as 20.
        m_Freed.push_back(10 * reinterpret_cast<intptr_t>(handle));
    });
    EXPECT_EQ(m_Freed, std::vector<intptr_t>{1});
    owner.Reset();
    owner.Reset();
    EXPECT_EQ(m_Freed, (std::vector<intptr_t>{1, 20}));
    EXPECT_EQ(owner.Get(), nullptr);
}

TEST_F(ScopedOwnerTest, MoveAssignmentReleasesTheTargetThenTakesTheSource)
{
    {
        ScopedHandle target = Handle(1);
        ScopedHandle source = Handle(2);
        target = std::move(source);
        EXPECT_EQ(m_Freed, std::vector<intptr_t>{1});
        EXPECT_EQ(target.Get(), 2);
        EXPECT_FALSE(source.IsValid());

        ScopedHandle constructed(std::move(target));
        EXPECT_FALSE(target.IsValid());
        EXPECT_EQ(constructed.Get(), 2);

        // Assigning an owner to itself must keep the handle; a plain release of the target first
        // would record 2 here and leave nothing to take.
        ScopedHandle& alias = constructed;
        constructed = std::move(alias);
        EXPECT_EQ(constructed.Get(), 2);
    }
    EXPECT_EQ(m_Freed, (std::vector<intptr_t>{1, 2}));
}

TEST_F(ScopedOwnerTest, CloseReleasesOnceAndLeavesNone)
{
    {
        ScopedHandle owner = Handle(7);
        owner.Close();
        EXPECT_EQ(owner.Get(), -1);
        owner.Close();
    }
    EXPECT_EQ(m_Freed, std::vector<intptr_t>{7});
}

TEST_F(ScopedOwnerTest, HandleWithoutDeleterIsDroppedQuietly)
{
    ScopedResource owner(reinterpret_cast<void*>(5), nullptr);
    owner.Reset();
    EXPECT_FALSE(owner.IsValid());
}

} // namespace
