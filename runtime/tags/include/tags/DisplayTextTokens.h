// A display text cut once into literal pieces and value placeholders ("<%k>") for fast showing.
#pragma once

#include <tags/ValueFormatter.h>

#include <memory>
#include <string>
#include <vector>

namespace Tag {

using DisplayableValue = ValueFormatter;

class DisplayTextTokens
{
public:
    struct Lists
    {
        std::vector<std::shared_ptr<DisplayableValue>> values;
        std::vector<std::string> literals;
    };

    class Token
    {
    public:
        virtual ~Token() = default;
        // Throws std::out_of_range for an index outside its list.
        virtual std::string GetText() const = 0;
    };

    class LiteralToken final : public Token
    {
    public:
        LiteralToken(std::shared_ptr<const Lists> lists, std::size_t index)
            : m_Lists(std::move(lists)), m_Index(index)
        {}
        std::string GetText() const override { return m_Lists->literals.at(m_Index); }
        std::size_t GetIndex() const { return m_Index; }

    private:
        std::shared_ptr<const Lists> m_Lists;
        std::size_t m_Index;
    };

    class ValueToken final : public Token
    {
    public:
        ValueToken(std::shared_ptr<const Lists> lists, std::size_t index)
            : m_Lists(std::move(lists)), m_Index(index)
        {}
        std::string GetText() const override
        {
            return m_Lists->values.at(m_Index)->GetTextWithLabel();
        }
        std::size_t GetIndex() const { return m_Index; }

    private:
        std::shared_ptr<const Lists> m_Lists;
        std::size_t m_Index;
    };

    void AddLiteral(const std::string& piece);
    // The same object is listed once; every use gets its own token.
    void AddValue(const std::shared_ptr<DisplayableValue>& value);

    const std::vector<std::shared_ptr<DisplayableValue>>& GetValues() const
    {
        return m_Lists->values;
    }
    const std::vector<std::string>& GetLiterals() const { return m_Lists->literals; }
    const std::vector<std::unique_ptr<Token>>& GetTokens() const { return m_Tokens; }
    // The whole text with the values' current texts.
    std::string GetText() const;

private:
    std::shared_ptr<Lists> m_Lists = std::make_shared<Lists>();
    std::vector<std::unique_ptr<Token>> m_Tokens;
};

// A placeholder that is no number stays literal text; a number without a value shows "N/A".
DisplayTextTokens TokenizeDisplayText(const std::string& text,
                                      const std::vector<std::shared_ptr<DisplayableValue>>& values);

} // namespace Tag
