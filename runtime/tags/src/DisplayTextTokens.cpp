/*
 * Splits a display text with placeholders such as <%0> into literal and value tokens, and joins
 * the tokens' texts on request. Tokens refer by index to lists they share, so growing a list does
 * not disturb earlier tokens. A placeholder's number is a position in the values passed to the
 * tokenizer.
 */
#include <tags/DisplayTextTokens.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace Tag {

namespace {

// Accepts digits only, so signs and blanks are refused; from_chars then refuses numbers beyond 32
// bits, such as 4294967296.
bool ReadPosition(const std::string& content, std::uint32_t& position)
{
    if (content.empty() || content.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const auto result = std::from_chars(content.data(), content.data() + content.size(), position);
    return result.ec == std::errc() && result.ptr == content.data() + content.size();
}

} // namespace

void DisplayTextTokens::AddLiteral(const std::string& piece)
{
    m_Lists->literals.push_back(piece);
    m_Tokens.push_back(std::make_unique<LiteralToken>(m_Lists, m_Lists->literals.size() - 1));
}

void DisplayTextTokens::AddValue(const std::shared_ptr<DisplayableValue>& value)
{
    auto& values = m_Lists->values;
    // A value used by several placeholders is stored once, compared by pointer, and its tokens
    // share the index.
    auto it = std::find(values.begin(), values.end(), value);
    if (it == values.end()) {
        values.push_back(value);
        it = values.end() - 1;
    }
    m_Tokens.push_back(
        std::make_unique<ValueToken>(m_Lists, static_cast<std::size_t>(it - values.begin())));
}

std::string DisplayTextTokens::GetText() const
{
    std::string text;
    for (const auto& token : m_Tokens)
        text += token->GetText();
    return text;
}

DisplayTextTokens TokenizeDisplayText(const std::string& text,
                                      const std::vector<std::shared_ptr<DisplayableValue>>& values)
{
    DisplayTextTokens tokens;
    std::size_t p = 0;
    // p marks the start of the text not yet turned into tokens, s the opening being looked at.
    std::size_t s = text.find("<%");
    while (s != std::string::npos) {
        if (p < s) {
            tokens.AddLiteral(text.substr(p, s - p));
            p = s;
        }
        const std::size_t c = text.find('>', s);
        const std::size_t n = text.find("<%", s + 1);
        // An opening without its own '>' is plain text. In "a<%b<%0>" the first opening is
        // skipped, "<%b" becomes a literal in the next round, and <%0> is then read as a value.
        if (c == std::string::npos || n < c) {
            s = n;
            continue;
        }
        const std::string content = text.substr(s + 2, c - s - 2);
        std::uint32_t k = 0;
        // An empty placeholder <%> vanishes from the output.
        if (content.empty()) {
        } else if (!ReadPosition(content, k)) {
            tokens.AddLiteral("<%" + content + ">");
        } else if (k >= values.size()) {
            tokens.AddLiteral("N/A");
        } else {
            tokens.AddValue(values[k]);
        }
        p = c + 1;
        s = n;
    }
    if (p < text.size())
        tokens.AddLiteral(text.substr(p));
    return tokens;
}

} // namespace Tag
