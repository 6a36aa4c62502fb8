// The registry's object index: every inserted object found again through growth and probing,
// nothing else found, a key inserted twice keeping its first number.
#include <core/scheduler/ObjectIndex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Index = kc::Scheduler::ObjectIndex<int>;

TEST(ObjectIndex, FindsEveryObjectThroughGrowthAndNothingElse)
{
    // Neighbouring ints: addresses 4 bytes apart, the pattern registered objects of one
    // allocation have, so that hashing and probing both get exercised.
    std::vector<int> objects(20000);
    std::vector<int> strangers(1000);
    Index index;
    EXPECT_EQ(index.Find(&objects[0]), Index::None);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ASSERT_TRUE(index.Insert(&objects[i], static_cast<uint32_t>(i)));
    }
    EXPECT_EQ(index.Size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ASSERT_EQ(index.Find(&objects[i]), i);
    }
    for (const int& stranger : strangers) {
        ASSERT_FALSE(index.Contains(&stranger));
    }
    auto entries = index.Entries();
    ASSERT_EQ(entries.size(), objects.size());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].first, &objects[i]);
    }
}

TEST(ObjectIndex, AKeyKeepsItsFirstNumberAndNullIsAKeyLikeAnyOther)
{
    int object = 0;
    Index index;
    EXPECT_TRUE(index.Insert(&object, 7));
    EXPECT_FALSE(index.Insert(&object, 8));
    EXPECT_EQ(index.Find(&object), 7u);
    EXPECT_EQ(index.Find(nullptr), Index::None);
    EXPECT_TRUE(index.Insert(nullptr, 3));
    EXPECT_FALSE(index.Insert(nullptr, 4));
    EXPECT_EQ(index.Find(nullptr), 3u);
    EXPECT_EQ(index.Size(), 2u);
    EXPECT_EQ(index.Entries().size(), 2u);
}

} // namespace
