/*
 * Cuts display texts with numbered placeholders into literal and value tokens, and checks both the
 * cut and the text it renders. Describe turns a token list into short strings, so that one
 * comparison covers kind, order and content. Value tokens refer to the list of values in use, not
 * to the number in the placeholder.
 */
#include <tags/DisplayTextTokens.h>
#include <tags/NumericValue.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tag {
namespace {

std::shared_ptr<DisplayableValue> Shown(int content)
{
    return std::make_shared<DisplayableValue>(Value::Create<int>(content), 0);
}

// Each token as "L:text" or "V<index>".
std::vector<std::string> Describe(const DisplayTextTokens& tokens)
{
    std::vector<std::string> out;
    for (const auto& token : tokens.GetTokens()) {
        if (const auto* value = dynamic_cast<const DisplayTextTokens::ValueToken*>(token.get()))
            out.push_back("V" + std::to_string(value->GetIndex()));
        else
            out.push_back("L:" + token->GetText());
    }
    return out;
}

TEST(DisplayTextTokenizerTest, CutsTextIntoLiteralsAndValues)
{
    const auto a = Shown(10);
    const auto b = Shown(20);
    // Indexes follow first use: in the second case <%1> comes first, so b becomes V0 and a V1,
    // which shows 20/10/20. A number without a value gives the literal N/A, an empty placeholder
    // vanishes, and malformed ones stay as text.
    const struct
    {
        std::string text;
        std::vector<std::string> tokens;
        std::string shown;
    } cases[] = {
        {"Speed <%0> km/h", {"L:Speed ", "V0", "L: km/h"}, "Speed 10 km/h"},
        {"<%1>/<%0>/<%1>", {"V0", "L:/", "V1", "L:/", "V0"}, "20/10/20"},
        {"<%5>", {"L:N/A"}, "N/A"},
        {"<%x>", {"L:<%x>"}, "<%x>"},
        {"<%-1>", {"L:<%-1>"}, "<%-1>"},
        {"<%99999999999>", {"L:<%99999999999>"}, "<%99999999999>"},
        {"a<%>b", {"L:a", "L:b"}, "ab"},
        {"a<%b", {"L:a", "L:<%b"}, "a<%b"},
        {"<%<%0>", {"L:<%", "V0"}, "<%10"},
        {"plain", {"L:plain"}, "plain"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        const DisplayTextTokens tokens = TokenizeDisplayText(c.text, {a, b});
        EXPECT_EQ(Describe(tokens), c.tokens) << c.text;
        EXPECT_EQ(tokens.GetText(), c.shown) << c.text;
    }
    const DisplayTextTokens shared = TokenizeDisplayText("<%1>/<%0>/<%1>", {a, b});
    EXPECT_EQ(shared.GetValues(), (std::vector<std::shared_ptr<DisplayableValue>>{b, a}));
    // One object passed under two numbers is still listed once.
    const DisplayTextTokens same = TokenizeDisplayText("<%0><%1>", {a, a});
    EXPECT_EQ(same.GetValues().size(), 1u);
}

TEST(DisplayTextTokenizerTest, ValueTokensShowTheCurrentText)
{
    const auto a = Shown(1);
    const DisplayTextTokens tokens = TokenizeDisplayText("x=<%0>", {a});
    // Set after the cut, so the token must read its value when the text is asked for.
    a->GetValue()->Set(42);
    EXPECT_EQ(tokens.GetText(), "x=42");
}

} // namespace
} // namespace Tag
