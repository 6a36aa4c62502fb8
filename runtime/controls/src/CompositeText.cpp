/*
 * Builds one text from an ordered list of parts, each either a literal or a formatter that
 * supplies its text when asked. Parts stay in the order in which they were added, and a null
 * formatter adds none.
 */
#include <controls/CompositeText.h>

namespace Controls {

void CompositeText::AddLiteral(std::string text)
{
    m_Parts.push_back(Part{std::move(text), nullptr, false});
}

void CompositeText::AddValue(std::unique_ptr<Tag::ValueFormatter> formatter)
{
    if (formatter)
        m_Parts.push_back(Part{std::string(), std::move(formatter), false});
}

void CompositeText::AddLabelledValue(std::shared_ptr<Tag::ValueFormatter> formatter)
{
    if (formatter)
        m_Parts.push_back(Part{std::string(), std::move(formatter), true});
}

std::string CompositeText::Concatenate() const
{
    std::string text;
    for (const Part& part : m_Parts)
        if (!part.formatter)
            text += part.literal;
        else if (part.labelled)
            text += part.formatter->GetTextWithLabel();
        else
            text += part.formatter->GetText();
    return text;
}

// Literals and formatters without a value are left out, so positions here do not match those in
// m_Parts.
std::vector<Tag::Value*> CompositeText::GetValues() const
{
    std::vector<Tag::Value*> values;
    for (const Part& part : m_Parts) {
        if (part.formatter && part.formatter->GetValue() != nullptr)
            values.push_back(part.formatter->GetValue());
    }
    return values;
}

} // namespace Controls
