/*
 * Pulls the version, print settings, keyboard path, fonts and texts of a project XML file out of
 * one reader that moves through it node by node. Open comes first, then ReadFileVersion, because
 * the version it stores decides how ReadSystemKeyboard and ReadFont treat older files. ReadFont
 * and ReadText give one item per call and remember in Impl which lists were entered, so repeated
 * calls go on where the last one stopped. Output arguments may be partly filled when a call gives
 * false.
 */
#include <project/ProjectXmlReader.h>

#include "XmlPullReader.h"

#include <array>
#include <bitset>

namespace Project {

using NodeType = XmlPullReader::NodeType;

class ProjectXmlReader::Impl
{
public:
    XmlPullReader reader;
    std::array<bool, 5> classFound{};
    bool fontsFound = false;
    bool fontsOver = false;
    // Both stay 0 until ReadFileVersion has run, which the version checks treat as an old file.
    uint16_t major = 0;
    uint16_t minor = 0;
};

namespace {

// Indexed by the text kind given to ReadText, so the order is fixed.
const char* const ClassNames[] = {"standard", "error", "help", "system"};

bool IsTextEntry(const std::string& name)
{
    return name == "s" || name == "e" || name == "h" || name == "sys";
}

} // namespace

ProjectXmlReader::ProjectXmlReader() : m_Impl(std::make_unique<Impl>()) {}

ProjectXmlReader::~ProjectXmlReader() = default;

bool ProjectXmlReader::Open(const std::string& path)
{
    return m_Impl->reader.Open(path) && m_Impl->reader.Read();
}

bool ProjectXmlReader::ReadFileVersion(uint16_t& major, uint16_t& minor)
{
    XmlPullReader& reader = m_Impl->reader;
    reader.Search("fileversion");
    const auto& attributes = reader.Attributes();
    if (reader.Type() != NodeType::ElementStart || reader.Name() != "fileversion" ||
        attributes.size() != 2) {
        return false;
    }
    if (attributes[0].first == "major") {
        m_Impl->major = static_cast<uint16_t>(XmlPullReader::ToInt(attributes[0].second));
        major = m_Impl->major;
    }
    if (attributes[1].first == "minor") {
        m_Impl->minor = static_cast<uint16_t>(XmlPullReader::ToInt(attributes[1].second));
        minor = m_Impl->minor;
    }
    return true;
}

bool ProjectXmlReader::ReadTextPrint(int32_t& fontId, int32_t& size, bool& bold, bool& italic)
{
    XmlPullReader& reader = m_Impl->reader;
    if (!reader.Search("textprint")) {
        return false;
    }
    // One bit per required attribute; their order in the file is free, but a missing one makes the
    // call false.
    std::bitset<4> marked;
    for (const auto& [name, value] : reader.Attributes()) {
        const int32_t number = XmlPullReader::ToInt(value);
        if (name == "fontid") {
            fontId = number;
            marked.set(0);
        } else if (name == "size") {
            size = number;
            marked.set(1);
        } else if (name == "bold") {
            // Only 1 counts as true here, while ReadFont takes any non-zero number.
            bold = number == 1;
            marked.set(2);
        } else if (name == "italic") {
            italic = number == 1;
            marked.set(3);
        }
    }
    return marked.all();
}

bool ProjectXmlReader::ReadSystemKeyboard(std::string& path)
{
    path = "de_CH";
    // Version 1.4 returns the default without touching the reader; 1.5 and 2.0 must have the
    // element.
    if (m_Impl->major < 2 && m_Impl->minor < 5) {
        return true;
    }
    XmlPullReader& reader = m_Impl->reader;
    reader.Search("systemkeyboard");
    const auto& attributes = reader.Attributes();
    if (reader.Type() != NodeType::ElementStart || reader.Name() != "systemkeyboard" ||
        attributes.size() != 1 || attributes[0].first != "path") {
        return false;
    }
    path = attributes[0].second;
    return true;
}

bool ProjectXmlReader::ReadFont(int32_t& id, std::string& fontName, std::string& fileName,
                                int32_t& sizeFactor, bool& regular, bool& bold, bool& italic)
{
    std::bitset<7> marked;
    // Files of these versions carry no size factor.
    if (m_Impl->major < 2 && m_Impl->minor == 0) {
        sizeFactor = 100;
        // Counts the attribute as present, so a version 1.0 font can still be complete; a
        // "fontsizefactor" in the file would replace the 100.
        marked.set(3);
    }
    XmlPullReader& reader = m_Impl->reader;
    if (!m_Impl->fontsFound) {
        if (!reader.Search("fonts")) {
            return false;
        }
        m_Impl->fontsFound = true;
        m_Impl->fontsOver = reader.IsEmptyElement();
    }
    if (m_Impl->fontsOver) {
        return false;
    }
    for (;;) {
        // The first end tag or failed read closes the list for good. False also stands for a font
        // with a missing attribute, but then the next call goes on with the following font.
        if (!reader.Read() || reader.Type() == NodeType::ElementEnd) {
            m_Impl->fontsOver = true;
            return false;
        }
        if (reader.Type() == NodeType::ElementStart) {
            break;
        }
    }
    for (const auto& [name, value] : reader.Attributes()) {
        if (name == "id") {
            id = XmlPullReader::ToInt(value);
            marked.set(0);
        } else if (name == "fontname") {
            fontName = value;
            marked.set(1);
        } else if (name == "filename") {
            fileName = value;
            marked.set(2);
        } else if (name == "fontsizefactor") {
            sizeFactor = XmlPullReader::ToInt(value);
            marked.set(3);
        } else if (name == "regular") {
            regular = XmlPullReader::ToInt(value) != 0;
            marked.set(4);
        } else if (name == "bold") {
            bold = XmlPullReader::ToInt(value) != 0;
            marked.set(5);
        } else if (name == "italic") {
            italic = XmlPullReader::ToInt(value) != 0;
            marked.set(6);
        }
    }
    return marked.all();
}

// True with end false is a text, true with end set is the end of the class. False is a failure, or
// a class that was not found, which also sets end. For a kind above SystemTexts end stays as it
// was.
bool ProjectXmlReader::ReadText(uint8_t kind, int32_t& id, std::string& text, bool& end)
{
    if (kind > SystemTexts) {
        return false;
    }
    XmlPullReader& reader = m_Impl->reader;
    if (!m_Impl->classFound[kind]) {
        if (!reader.Search(ClassNames[kind])) {
            end = true;
            return false;
        }
        m_Impl->classFound[kind] = true;
        if (reader.IsEmptyElement()) {
            end = true;
            return true;
        }
    }
    for (;;) {
        if (!reader.Read()) {
            return false;
        }
        // A complete entry consumes its own end tag below, so an end tag met here is taken as that
        // of the class.
        if (reader.Type() == NodeType::ElementEnd) {
            end = true;
            return true;
        }
        end = false;
        // An entry of another shape is passed over with a message; the texts after it count.
        const bool entry = reader.Type() == NodeType::ElementStart && IsTextEntry(reader.Name()) &&
                           !reader.Attributes().empty();
        const std::string name = reader.Name();
        const bool open = reader.Type() == NodeType::ElementStart && !reader.IsEmptyElement();
        if (entry) {
            id = XmlPullReader::ToInt(reader.Attributes()[0].second);
        }
        // An entry "s" with id 5 and the CDATA "Hi" is three nodes: the start tag gives 5, the
        // CDATA gives "Hi", and the end tag completes it.
        if (entry && open && reader.Read()) {
            if (reader.Type() == NodeType::CData) {
                text = reader.Value();
                if (reader.Read() && reader.Type() == NodeType::ElementEnd) {
                    return true;
                }
            }
            reader.ReportProblem("text entry of an unknown form passed over");
            // The reader already stands on this entry's end tag, as for an entry without content.
            // Skipping from here would run on to the end of a later entry of that name and lose
            // its text.
            if (reader.Type() == NodeType::ElementEnd && reader.Name() == name) {
                continue;
            }
            if (!reader.SkipToEndOf(name)) {
                return false;
            }
            continue;
        }
        reader.ReportProblem("text entry of an unknown form passed over");
        // A foreign element is skipped with its content, so that its end tag is not taken for the
        // end of the class.
        if (open && !entry && !reader.SkipToEndOf(name)) {
            return false;
        }
        if (entry && open) {
            // The read after the entry's start failed.
            return false;
        }
    }
}

} // namespace Project
