// The descriptor's protection rules, from records built in memory.
#include <recipes/RecipeDescriptor.h>

#include <app/RuntimeImpl.h>
#include <tags/NumericValue.h>
#include <tags/ValueManagerImpl.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A protection rule for the entries first to last, both included: {5, 5} covers entry 5 alone. The
// tag that is asked depends on whether the entry is to be protected or unprotected.
struct Rule
{
    std::int16_t first;
    std::int16_t last;
    std::uint32_t protectTag;
    bool required;
    std::uint32_t unprotectTag;
};

std::vector<std::uint8_t> Rules(const std::vector<Rule>& rules)
{
    // Bytes that no field below fills stay 0.
    std::vector<std::uint8_t> bytes(rules.size() * RecipeDescriptor::RuleSize, 0);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        std::uint8_t* at = bytes.data() + i * RecipeDescriptor::RuleSize;
        // The fields are copied one by one to fixed offsets, because the layout of Rule in memory,
        // with its padding, differs from that of the record.
        std::memcpy(at, &rules[i].first, 2);
        std::memcpy(at + 2, &rules[i].last, 2);
        std::memcpy(at + 4, &rules[i].protectTag, 4);
        at[8] = rules[i].required ? 1 : 0;
        std::memcpy(at + 16, &rules[i].unprotectTag, 4);
    }
    return bytes;
}

TEST(RecipeDescriptorRules, MayChangeProtection)
{
    RuntimeImpl runtime(false, false, false, false);
    Tag::ValueManagerImpl values;
    values.AddBucket(0, 2);
    // Tag 0 is false and tag 1 true, so a rule that requires true refuses with tag 0 and allows
    // with tag 1.
    values.SetValue(0, Tag::Value::Create<bool>(false));
    values.SetValue(1, Tag::Value::Create<bool>(true));
    constexpr std::uint32_t None = RecipeDescriptor::NoTag;
    // In the case of unprotecting, tag 1 would allow and tag 0 refuses, so the refusal proves that
    // the second tag was asked. In the last case the first rule refuses entry 5 and the second
    // allows it, so a refusal must not end the search.
    const struct
    {
        const char* what;
        std::vector<Rule> rules;
        std::int32_t entry;
        bool protect;
        bool allowed;
    } cases[] = {
        {"no rules", {}, 5, true, true},
        {"a rule without tag", {{0, 9, None, true, None}}, 5, true, true},
        {"the tag is false, true wanted", {{0, 9, 0, true, None}}, 5, true, false},
        {"outside the rule", {{0, 9, 0, true, None}}, 10, true, true},
        {"the tag has the wanted value", {{0, 9, 1, true, None}}, 5, true, true},
        {"false wanted", {{0, 9, 0, false, None}}, 5, true, true},
        {"unprotecting has its own tag", {{0, 9, 1, true, 0}}, 5, false, false},
        {"a later rule allows", {{0, 9, 0, true, None}, {5, 5, 1, true, None}}, 5, true, true},
    };
    for (const auto& c : cases) {
        std::uint8_t record[RecipeDescriptor::RecordSize] = {};
        std::memset(record + 8, 0xFF, 8);
        const RecipeDescriptor descriptor(runtime, values, 0, record, Rules(c.rules));
        EXPECT_EQ(descriptor.MayChangeProtection(c.entry, c.protect), c.allowed) << c.what;
    }
}

} // namespace
