/*
 * Checks a map from numeric ids to texts, filled with a plain, an empty and a NUL-holding text.
 * The tests separate the two ways to read, one giving a string and one a view, and the two ways to
 * write, one for new ids and one for existing ones.
 */
#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <string>

using Tiller::Utility::StringMap;

namespace {

class StringMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Map.Insert(1, "Start"));
        ASSERT_TRUE(m_Map.Insert(2, ""));
        // The explicit length keeps all three characters; the bare literal would end at the NUL.
        ASSERT_TRUE(m_Map.Insert(3, std::string("a\0b", 3)));
    }

    StringMap m_Map;
};

TEST_F(StringMapTest, GetReturnsTheTextOrOneSharedEmptyText)
{
    EXPECT_EQ(m_Map.Get(1), "Start");
    EXPECT_EQ(m_Map.Get(3), std::string("a\0b", 3));
    EXPECT_EQ(m_Map.Get(99), "");

    const StringMap other;
    // Absent ids share one empty string even across maps, while the stored empty text of id 2 has
    // its own address.
    EXPECT_EQ(&m_Map.Get(99), &other.Get(7));
    EXPECT_NE(&m_Map.Get(2), &m_Map.Get(99));
}

TEST_F(StringMapTest, GetViewIsNullForAbsentAndEmptyTexts)
{
    const auto present = m_Map.GetView(1);
    EXPECT_EQ(present.data(), m_Map.Get(1).data());
    EXPECT_EQ(present.size(), 5u);
    EXPECT_EQ(m_Map.GetView(3).size(), 3u);

    // A view cannot tell an empty text from an absent one.
    for (const uint32_t id : {2u, 99u}) {
        const auto view = m_Map.GetView(id);
        EXPECT_EQ(view.data(), nullptr) << id;
        EXPECT_EQ(view.size(), 0u) << id;
    }
}

TEST_F(StringMapTest, InsertKeepsTheFirstTextAndSetOnlyReplaces)
{
    EXPECT_FALSE(m_Map.Insert(1, "Other"));
    EXPECT_EQ(m_Map.Get(1), "Start");

    EXPECT_TRUE(m_Map.Set(1, "Stop"));
    EXPECT_EQ(m_Map.Get(1), "Stop");
    EXPECT_TRUE(m_Map.Set(2, "filled"));
    EXPECT_EQ(m_Map.GetView(2), "filled");

    EXPECT_FALSE(m_Map.Set(42, "nowhere"));
    EXPECT_EQ(m_Map.GetView(42).data(), nullptr);
    EXPECT_EQ(m_Map.Size(), 3u);
}

} // namespace
