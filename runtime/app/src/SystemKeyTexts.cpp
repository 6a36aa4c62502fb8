/*
 * Keeps a table of key captions, loaded from an XML file or added singly, and turns key codes into
 * display texts. Character keys and the parameter character key are computed from their codes;
 * other codes are looked up in the table. One mutex guards each access to the table, and the
 * computed cases return before taking it.
 */
#include <app/SystemKeyTexts.h>

#include <project/TextXmlReader.h>

#include <map>
#include <mutex>

namespace SystemKeyTexts {

namespace {

// The keyboard reader and the language change may run on different threads.
std::mutex& TableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<uint32_t, std::string>& Table()
{
    static std::map<uint32_t, std::string> table;
    return table;
}

// The caller must hold TableMutex. The two characters backslash and n become one line break, so
// "Page\nUp" is shown on two lines; any other backslash stays, also one at the end. emplace keeps
// the first text of an id, so a duplicate changes nothing.
void AddLocked(uint32_t id, const std::string& text)
{
    std::string caption;
    caption.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            caption += '\n';
            ++i;
        } else {
            caption += text[i];
        }
    }
    Table().emplace(id, std::move(caption));
}

// Runtime texts are UTF-8; a code that is no character gives an empty caption.
std::string Utf8Of(uint32_t code)
{
    // The code's bits are split into groups of six behind a lead byte: 0xE9 gives C3 A9, and
    // 0x20AC gives E2 82 AC. Surrogates (0xD800 to 0xDFFF) and codes above 0x10FFFF match no
    // branch.
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000 && (code < 0xD800 || code > 0xDFFF)) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code >= 0x10000 && code <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace

// The old table is cleared only once the file is open, so a failed load returns false and leaves
// the earlier captions in place.
bool Load(const std::string& folder)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += "/";
    }
    path += "SYSKEYTEXT.XML";
    Project::TextXmlReader reader;
    if (!reader.Open(path)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        Table().clear();
        int32_t id = 0;
        std::string text;
        while (reader.ReadData(id, text)) {
            AddLocked(static_cast<uint32_t>(id), text);
            // Reset so that no value of this entry carries over into the next.
            id = 0;
            text.clear();
        }
    }
    // The key text entries are read to the end of the file only; the runtime does not use them.
    reader.Close();
    return true;
}

bool IsSystemKeyCode(uint32_t keyCode, uint32_t parameter)
{
    if ((keyCode >= FirstCharacterKey && keyCode <= LastCharacterKey) ||
        keyCode == ParameterCharacterKey) {
        return true;
    }
    std::lock_guard<std::mutex> lock(TableMutex());
    return Table().count(parameter) != 0;
}

std::string& GetText(std::string& out, uint32_t keyCode, uint32_t parameter)
{
    if (keyCode == ParameterCharacterKey) {
        // Control characters: 1 gives 64 + 1 = 65, shown as ^A, and 26 gives ^Z.
        if (parameter >= 1 && parameter <= 26) {
            out = std::string("^") + static_cast<char>(64 + parameter);
        } else {
            out = Utf8Of(parameter);
        }
        return out;
    }
    if (keyCode >= FirstCharacterKey && keyCode <= LastCharacterKey) {
        // The character is the distance from 1024, so a code of 1089 gives 'A' (65).
        out = std::string(1, static_cast<char>(keyCode - 1024));
        return out;
    }
    std::lock_guard<std::mutex> lock(TableMutex());
    out = Table()[keyCode];
    return out;
}

void Add(uint32_t id, const std::string& text)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    AddLocked(id, text);
}

void Clear()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    Table().clear();
}

} // namespace SystemKeyTexts
