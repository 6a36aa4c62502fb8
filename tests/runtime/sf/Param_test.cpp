/*
 * Checks how a Param is built from a raw number, from a number with text and from a type code with
 * bytes, and how its number leads to a tag. The type code decides whether bytes become a number or
 * a text. The last test works on the ValueManager singleton and empties it before and after.
 */
#include <sf/Param.h>

#include <tags/NumericValue.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(Param, DefaultIsZeroAndEmpty)
{
    const SF::Param param;
    EXPECT_EQ(param.number, 0u);
    EXPECT_TRUE(param.text.empty());
}

TEST(Param, FromValueKeepsSixteenBitsOnlyForThePlcWordType)
{
    // Type 9 keeps the low sixteen bits: 70000 - 65536 = 4464. Type 5 keeps all of them.
    EXPECT_EQ(SF::Param::FromValue(9, 70000).number, 4464u);
    EXPECT_EQ(SF::Param::FromValue(5, 70000).number, 70000u);
    EXPECT_EQ(SF::Param::FromValue(9, 0xFFFFFFFFu).number, 0xFFFFu);
    EXPECT_TRUE(SF::Param::FromValue(5, 1).text.empty());
}

TEST(Param, FromNumberAndTextKeepsBoth)
{
    const SF::Param param = SF::Param::FromNumberAndText(0x80000001u, "Pump 3");
    EXPECT_EQ(param.number, 0x80000001u);
    EXPECT_EQ(param.text, "Pump 3");
}

TEST(Param, FromBytes)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case
    {
        const char* name;
        std::uint8_t type;
        Bytes bytes;
        std::uint32_t number;
        std::string text;
    };
    // 3.25 is exact in a float. Param must carry its bit pattern, not the converted value 3.
    const std::uint32_t pi = std::bit_cast<std::uint32_t>(3.25f);
    // Types 0, 10 and 34 give a text and leave the number 0. For the numeric types missing high
    // bytes count as zero, so {0x34, 0x12} is 0x1234, and bytes after the fourth are ignored.
    const Case cases[] = {
        {"empty number", 5, {}, 0, ""},
        {"empty text", 0, {}, 0, ""},
        {"text without terminator", 0, {'a', 'b', 'c'}, 0, "abc"},
        {"text stops at the zero byte", 10, {'o', 'k', 0, 'x'}, 0, "ok"},
        {"text type 34", 34, {'z'}, 0, "z"},
        {"utf-8 text", 0, {0xC3, 0xA4}, 0, "\xC3\xA4"},
        {"invalid byte", 0, {0xFF}, 0, SF::Param::InvalidText},
        {"encoded surrogate", 0, {0xED, 0xA0, 0x80}, 0, SF::Param::InvalidText},
        {"little-endian number", 5, {0x78, 0x56, 0x34, 0x12}, 0x12345678u, ""},
        {"short number", 9, {0x34, 0x12}, 0x1234u, ""},
        {"longer vector uses four bytes", 33, {1, 0, 0, 0, 9, 9}, 1u, ""},
        {"type above 34 is a number", 35, {7}, 7u, ""},
        {"float bits",
         26,
         {static_cast<std::uint8_t>(pi), static_cast<std::uint8_t>(pi >> 8),
          static_cast<std::uint8_t>(pi >> 16), static_cast<std::uint8_t>(pi >> 24)},
         pi,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SF::Param param = SF::Param::FromBytes(c.type, c.bytes);
        EXPECT_EQ(param.number, c.number);
        EXPECT_EQ(param.text, c.text);
    }
}

TEST(Param, GetTagFindsTheTagOfTheNumber)
{
    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    pool->ClearBuckets();
    pool->AddBucket(300, 2);
    pool->SetValue(300, Tag::Value::Create<int32_t>(5));
    EXPECT_EQ(SF::Param::FromValue(5, 300).GetTag(), pool->Find(300));
    EXPECT_EQ(SF::Param::FromValue(5, 301).GetTag(), nullptr);
    EXPECT_EQ(SF::Param::FromValue(5, 99999).GetTag(), nullptr);
    // The pool outlives the test, so a value left here would be visible to later tests.
    pool->ClearBuckets();
}

} // namespace
