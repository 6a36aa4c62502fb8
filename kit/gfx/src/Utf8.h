// UTF-8 to code points; malformed bytes become U+FFFD, one per byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KitGfx {

inline std::vector<char32_t> DecodeUtf8(const std::string& text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an impossible lead.
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        char32_t cp = length == 1   ? c
                      : length == 2 ? (c & 0x1Fu)
                      : length == 3 ? (c & 0x0Fu)
                                    : (c & 0x07u);
        // The length check comes first, so a sequence cut off by the end of the text is never read
        // past it. E2 82 AC yields 2, then 0x82, then 0x20AC.
        bool ok = length != 0 && i + length <= n;
        for (size_t k = 1; ok && k < length; ++k) {
            if ((p[i + k] & 0xC0u) != 0x80u)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        // The smallest code point allowed for each length rejects overlong forms: C0 80 decodes to
        // 0, below 0x80.
        static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skipping a single byte lets decoding resume at a valid character right after the bad
            // one.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

} // namespace KitGfx
