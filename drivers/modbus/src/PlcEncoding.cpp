#include "modbus/PlcEncoding.h"

#include <util/Text.h>

#include <cstring>

namespace kc::Core::Assigner::detail {

namespace {

namespace Text = Tiller::Utility::Text;

constexpr PlcEncoding Encodings[] = {
    {0, "UTF-8", 1, false},        {1, "UTF-16LE", 2, false},     {2, "UTF-16BE", 2, true},
    {3, "ISO-8859-1", 1, false},   {4, "ISO-8859-2", 1, false},   {5, "ISO-8859-3", 1, false},
    {6, "ISO-8859-4", 1, false},   {7, "ISO-8859-5", 1, false},   {8, "ISO-8859-7", 1, false},
    {9, "ISO-8859-9", 1, false},   {10, "ISO-8859-10", 1, false}, {11, "ISO-8859-13", 1, false},
    {12, "ISO-8859-14", 1, false}, {13, "ISO-8859-15", 1, false}, {14, "ISO-8859-16", 1, false},
};

const Text::Iso8859Page* PageOf(const PlcEncoding& encoding)
{
    for (const auto& page : Text::Iso8859Pages()) {
        if (std::strcmp(page.encoding, encoding.Name) == 0) {
            return &page;
        }
    }
    return nullptr;
}

// The units of a std::u16string hold the bytes the converter wrote, in the encoding's order.
void AppendUnits(const std::u16string& units, Bytes& out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(units.data());
    out.assign(bytes, bytes + units.size() * 2);
}

} // namespace

const PlcEncoding* FindPlcEncoding(int id)
{
    for (const auto& encoding : Encodings) {
        if (encoding.Id == id) {
            return &encoding;
        }
    }
    return nullptr;
}

bool EncodeText(const PlcEncoding& encoding, const std::string& utf8, Bytes& out)
{
    out.clear();
    if (!Text::IsValidUtf8(utf8)) {
        return false;
    }
    if (utf8.empty() || encoding.Id == 0) {
        out.assign(utf8.begin(), utf8.end());
        return true;
    }
    if (encoding.UnitBytes == 2) {
        std::u16string units;
        const bool done = encoding.BigEndianUnits ? Text::Utf8ToUtf16Be(utf8, units)
                                                  : Text::Utf8ToUtf16Le(utf8, units);
        if (done) {
            AppendUnits(units, out);
        }
        return done;
    }
    const Text::Iso8859Page* page = PageOf(encoding);
    std::string narrow;
    if (page == nullptr || !page->fromUtf8(utf8, narrow)) {
        return false;
    }
    out.assign(narrow.begin(), narrow.end());
    return true;
}

bool DecodeText(const PlcEncoding& encoding, const unsigned char* first, const unsigned char* last,
                std::string& utf8)
{
    utf8.clear();
    if (encoding.UnitBytes == 2) {
        const std::size_t units = static_cast<std::size_t>(last - first) / 2;
        if (units == 0) {
            return true;
        }
        std::u16string text(units, u'\0');
        std::memcpy(text.data(), first, units * 2);
        return encoding.BigEndianUnits ? Text::Utf16BeToUtf8(text, utf8)
                                       : Text::Utf16LeToUtf8(text, utf8);
    }
    const std::string bytes(reinterpret_cast<const char*>(first),
                            static_cast<std::size_t>(last - first));
    if (encoding.Id == 0) {
        if (!Text::IsValidUtf8(bytes)) {
            return false;
        }
        utf8 = bytes;
        return true;
    }
    const Text::Iso8859Page* page = PageOf(encoding);
    if (bytes.empty()) {
        return page != nullptr;
    }
    return page != nullptr && page->toUtf8(bytes, utf8);
}

std::size_t CharacterBoundary(const PlcEncoding& encoding, const Bytes& text, std::size_t limit)
{
    std::size_t end = std::min(limit, text.size());
    if (end == text.size()) {
        return end;
    }
    if (encoding.UnitBytes == 2) {
        end -= end % 2;
        if (end >= 2) {
            const unsigned char high = encoding.BigEndianUnits ? text[end - 2] : text[end - 1];
            // A cut right after a high surrogate leaves half a pair.
            if (high >= 0xD8 && high <= 0xDB) {
                end -= 2;
            }
        }
        return end;
    }
    if (encoding.Id == 0) {
        // Back to the lead byte of the character the cut falls into.
        while (end > 0 && (text[end] & 0xC0) == 0x80) {
            --end;
        }
    }
    return end;
}

std::string ConversionName(const PlcEncoding& encoding, bool toPlc)
{
    std::string name = encoding.Name;
    if (name == "UTF-16LE") {
        name = "UTF-16-LE";
    } else if (name == "UTF-16BE") {
        name = "UTF-16-BE";
    }
    return toPlc ? "UTF-8 -> " + name : name + " -> UTF-8";
}

} // namespace kc::Core::Assigner::detail
