// The internal string values behind the dialog texts of user management.
#pragma once

#include <tags/ValueFormatter.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Users::detail {

// A string value of at most size characters with display kind 0; masked shows one "*" per
// character.
std::unique_ptr<Tag::ValueFormatter> MakeDialogText(std::uint16_t size, bool masked = false,
                                                    const std::string& initial = std::string());
// The value's own text, never the masked display.
std::string PlainText(const Tag::ValueFormatter& text);
void SetPlainText(Tag::ValueFormatter& text, const std::string& value);

} // namespace Users::detail
