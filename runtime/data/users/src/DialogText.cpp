#include "DialogText.h"

namespace Users::detail {

std::unique_ptr<Tag::ValueFormatter> MakeDialogText(std::uint16_t size, bool masked,
                                                    const std::string& initial)
{
    auto text = std::make_unique<Tag::ValueFormatter>(Tag::Value::CreateString(initial, size), 0);
    text->password = masked;
    return text;
}

std::string PlainText(const Tag::ValueFormatter& text)
{
    const Tag::Value* value = text.GetValue();
    return value != nullptr ? Tag::ValueToText(*value) : std::string();
}

void SetPlainText(Tag::ValueFormatter& text, const std::string& value)
{
    if (Tag::Value* target = text.GetValue()) {
        target->Set(value);
    }
}

} // namespace Users::detail
