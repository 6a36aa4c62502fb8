// A project text with embedded tag values: literal pieces and tag values, each value shown through
// its own formatter, put together in order.
#pragma once

#include <tags/ValueFormatter.h>

#include <memory>
#include <string>
#include <vector>

namespace Tag {
class Value;
}

namespace Controls {

class CompositeText
{
public:
    void AddLiteral(std::string text);
    // A formatter without a value (an unknown tag) shows nothing.
    void AddValue(std::unique_ptr<Tag::ValueFormatter> formatter);
    // A value that the text shares with others (a screen's display text), shown with its format
    // entry's label.
    void AddLabelledValue(std::shared_ptr<Tag::ValueFormatter> formatter);

    // The pieces in order, each value with its current text.
    std::string Concatenate() const;
    // The tag values of the text, in order; unknown tags are left out.
    std::vector<Tag::Value*> GetValues() const;
    size_t GetPartCount() const { return m_Parts.size(); }

private:
    struct Part
    {
        std::string literal;
        std::shared_ptr<Tag::ValueFormatter> formatter;
        bool labelled = false;
    };
    std::vector<Part> m_Parts;
};

} // namespace Controls
