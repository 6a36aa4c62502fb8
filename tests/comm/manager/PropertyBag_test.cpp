#include <manager/CoreTypes.h>
#include <manager/PropertyBag.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bag = kc::Core::ConnectionProperties;

std::vector<std::string> Keys(const Bag& bag)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : bag) {
        keys.push_back(key);
    }
    return keys;
}

TEST(PropertyBagTest, KeepsUniqueKeysInOrder)
{
    Bag bag;
    bag.Set("Port", 502u);
    bag.Set("Address", std::string("10.0.0.1"));
    bag.Set("Mode", 1);
    bag.Set("Port", 503u);
    bag["Extra"];
    EXPECT_EQ(Keys(bag), (std::vector<std::string>{"Address", "Extra", "Mode", "Port"}));
    EXPECT_EQ(*bag.Get<unsigned int>("Port"), 503u);
    EXPECT_FALSE(bag.Find("Extra")->second.has_value());
    EXPECT_EQ(bag.Find("Missing"), bag.end());
}

TEST(PropertyBagTest, TakesOnlyTheExactTypeAndRemovesThePair)
{
    Bag bag;
    bag.Set("CommunicationID", 0x100301);
    bag.Set("Name", "text");
    unsigned int id = 7;
    EXPECT_FALSE(bag.Take("CommunicationID", id)) << "stored as int";
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(bag.Size(), 2u);

    std::string name;
    EXPECT_FALSE(bag.Take("Name", name)) << "stored as const char*";
    const char* text = nullptr;
    EXPECT_TRUE(bag.Take("Name", text));
    EXPECT_STREQ(text, "text");
    EXPECT_FALSE(bag.Contains("Name"));
    EXPECT_FALSE(bag.Take("Name", text));

    int signedId = 0;
    EXPECT_TRUE(bag.Take("CommunicationID", signedId));
    EXPECT_TRUE(bag.Empty());
}

TEST(PropertyBagTest, CopiesAreIndependentAndShareHeldObjects)
{
    Bag original;
    auto shared = std::make_shared<int>(5);
    original.Set("Io", shared);
    original.Set("Port", 1u);
    Bag copy(original);
    std::shared_ptr<int> taken;
    EXPECT_TRUE(copy.Take("Io", taken));
    EXPECT_EQ(taken, shared);
    EXPECT_EQ(original.Size(), 2u);
    EXPECT_EQ(copy.Size(), 1u);
}

struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

TEST(PropertyBagTest, ConstantTextKeysCompareByContent)
{
    kc::Utility::PropertyBag<const char*, TextLess> address;
    address.Reserve(2);
    const char offset[] = "Offset";
    std::string sameText = "Offset";
    address.Set(offset, static_cast<unsigned short>(40));
    address.Set("Area", 'H');
    ASSERT_NE(address.Get<unsigned short>(sameText.c_str()), nullptr);
    EXPECT_EQ(*address.Get<unsigned short>(sameText.c_str()), 40);
    EXPECT_EQ(address.Get<int>(sameText.c_str()), nullptr);
    EXPECT_STREQ(address.begin()->first, "Area");
    EXPECT_TRUE(address.Erase("Area"));
    EXPECT_FALSE(address.Erase("Area"));
}

} // namespace
