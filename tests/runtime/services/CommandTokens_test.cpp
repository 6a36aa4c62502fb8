/*
 * Runs a table of command lines through the splitter and compares the token lists: spaces and tabs
 * separate, while double quotes group text and disappear.
 */
#include <services/CommandTokens.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tiller::Utility::SplitCommandTokens;

TEST(CommandTokens, SplitsAtBlanksAndKeepsQuotedTextTogether)
{
    // Shell characters such as ; | $ and backticks stay ordinary text, and an unclosed quote runs
    // to the end.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {" \t ", {}},
        {"backup.sh", {"backup.sh"}},
        {"  a   b\tc  ", {"a", "b", "c"}},
        {"copy \"my file\" x", {"copy", "my file", "x"}},
        {"a \"\" b", {"a", "", "b"}},
        {"pre\"mid dle\"post", {"premid dlepost"}},
        {"a \"open to end", {"a", "open to end"}},
        {"a;b $(rm -rf /) `x` | > <", {"a;b", "$(rm", "-rf", "/)", "`x`", "|", ">", "<"}},
    };
    for (const auto& [text, tokens] : cases) {
        EXPECT_EQ(SplitCommandTokens(text), tokens) << text;
    }
}

} // namespace
