/*
 * Runs libxml2's text reader over a file held in memory and delivers one node at a time. Open
 * loads the file, replaces malformed bytes if the document counts as UTF-8, and only then creates
 * the parser; the buffer stays unchanged until Close. Read resets the node state and fills it from
 * the next node, and the search methods are loops over Read, so they consume what they pass. Parse
 * errors arrive through a callback and share one process-wide record with the encoding reports.
 */
#include "XmlPullReader.h"

#include <services/SystemMessages.h>

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <utility>

namespace Project {

namespace {

xmlTextReaderPtr AsReader(void* reader)
{
    return static_cast<xmlTextReaderPtr>(reader);
}

// libxml2 returns null for a missing name or value, from which a std::string cannot be built.
std::string Text(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The length of the well-formed UTF-8 sequence at i, 0 when the byte there starts none.
std::size_t SequenceLength(const std::string& text, std::size_t i)
{
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char first = byte(i);
    if (first < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 fall through to the last branch, as they could only start overlong forms.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        // E0 80 80 is refused as overlong because 80 lies below A0, and ED A0 80 as a surrogate
        // because A0 lies above 9F.
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (i + length > text.size()) {
        return 0;
    }
    // The second byte carries the limits against overlong forms, surrogates and values above
    // U+10FFFF; the others are plain continuation bytes.
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// What the process has reported already: a file is read by several readers (texts of each kind,
// fonts, system messages), and each damage is worth one message.
bool FirstReport(const std::string& path, std::size_t line)
{
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::size_t>> reported;
    // The set is shared by all readers in all threads, so the lookup and the insertion happen
    // under one lock.
    std::lock_guard lock(mutex);
    return reported.emplace(path, line).second;
}

} // namespace

// The copy starts only at the first bad byte, when the good prefix is taken over; well-formed text
// is left untouched. For the bytes 61 FF 62 the result is 61 EF BF BD 62 and the return value 1.
std::size_t XmlPullReader::RepairUtf8(std::string& text)
{
    static const std::string Replacement = "\xEF\xBF\xBD";
    std::size_t firstLine = 0;
    std::size_t line = 1;
    std::string repaired;
    bool changed = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            if (firstLine == 0) {
                firstLine = line;
            }
            if (!changed) {
                repaired.assign(text, 0, i);
                changed = true;
            }
            repaired += Replacement;
            // Only one byte is skipped, so a valid sequence directly behind a bad byte is still
            // recognized.
            ++i;
            continue;
        }
        // Lines are counted in the input. Replacements contain no line feed, so the number also
        // holds for the repaired text.
        if (text[i] == '\n') {
            ++line;
        }
        if (changed) {
            repaired.append(text, i, length);
        }
        i += length;
    }
    if (changed) {
        text = std::move(repaired);
    }
    return firstLine;
}

bool XmlPullReader::IsUtf8Document(const std::string& text)
{
    if (text.size() >= 2 &&
        ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        return false;
    }
    // A document's first "<" is 3C 00 or 00 3C in UTF-16, so a zero byte here shows the encoding
    // even without a byte-order mark.
    if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0')) {
        return false;
    }
    // rfind at position 0 tests only the start of the text. XML without a declaration defaults to
    // UTF-8.
    if (text.rfind("<?xml", 0) != 0 && text.rfind("\xEF\xBB\xBF<?xml", 0) != 0) {
        return true;
    }
    const std::string declaration = text.substr(0, text.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string::npos) {
        return true;
    }
    const std::size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string::npos) {
        return true;
    }
    // The closing quote must be the same character as the opening one, since XML allows both
    // kinds.
    const std::size_t close = declaration.find(declaration[open], open + 1);
    std::string name = declaration.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                               : close - open - 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Any other name, such as iso-8859-1, leaves the bytes as they are for the parser to convert.
    return name == "utf-8" || name == "utf8";
}

void XmlPullReader::ReportOnce(std::size_t line, const std::string& what) const
{
    if (FirstReport(m_Path, line)) {
        SystemMessage::PostError(m_Path + " line " + std::to_string(line) + ": " + what,
                                 SystemMessage::Action::Continue);
    }
}

void XmlPullReader::OnError(void* self, const char* message, int, void* locator)
{
    auto* reader = static_cast<XmlPullReader*>(self);
    // The first error is the cause; what follows it is mostly its echo.
    if (reader->m_ErrorReported) {
        return;
    }
    reader->m_ErrorReported = true;
    std::string what = message != nullptr ? message : "parse error";
    // libxml2 messages usually end in a line feed, which would break the single-line report.
    while (!what.empty() && std::isspace(static_cast<unsigned char>(what.back()))) {
        what.pop_back();
    }
    const int line =
        locator != nullptr
            ? xmlTextReaderLocatorLineNumber(static_cast<xmlTextReaderLocatorPtr>(locator))
            : 0;
    reader->ReportOnce(line > 0 ? static_cast<std::size_t>(line) : 0, what);
}

XmlPullReader::~XmlPullReader()
{
    Close();
}

bool XmlPullReader::Open(const std::string& path)
{
    // Closed before the new file is tried, so a failed open also ends the previous one.
    Close();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    m_Buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        m_Buffer.clear();
        return false;
    }
    // The path and the flag must be set before the repair below can report and before the parser
    // can call OnError.
    m_Path = path;
    m_ErrorReported = false;
    // The repair has to come before the parser is created, because the parser may read straight
    // from this buffer. In other encodings such bytes can be valid, so those documents are not
    // repaired.
    if (IsUtf8Document(m_Buffer)) {
        if (const std::size_t line = RepairUtf8(m_Buffer); line != 0) {
            ReportOnce(line, "malformed UTF-8 byte (read as U+FFFD)");
        }
    }
    xmlTextReaderPtr reader =
        xmlReaderForMemory(m_Buffer.data(), static_cast<int>(m_Buffer.size()), path.c_str(),
                           nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader) {
        return false;
    }
    // Warnings stay quiet; the first error of the file is reported with its line.
    xmlTextReaderSetErrorHandler(
        reader,
        [](void* self, const char* message, xmlParserSeverities severity,
           xmlTextReaderLocatorPtr locator) {
            if (severity == XML_PARSER_SEVERITY_ERROR ||
                severity == XML_PARSER_SEVERITY_VALIDITY_ERROR) {
                OnError(self, message, severity, locator);
            }
        },
        this);
    // The parser now holds this object's address as its callback argument, so the object must stay
    // in place while the file is open.
    m_Reader = reader;
    return true;
}

void XmlPullReader::Close()
{
    if (m_Reader) {
        // Freed before the buffer is cleared below, as the parser may still refer to it.
        xmlFreeTextReader(AsReader(m_Reader));
        m_Reader = nullptr;
    }
    m_Type = NodeType::None;
    m_Name.clear();
    m_Value.clear();
    m_Attributes.clear();
    m_Empty = false;
    m_Buffer.clear();
}

bool XmlPullReader::Read()
{
    // Reset before any early return, so after false nothing of the previous node remains.
    m_Type = NodeType::None;
    m_Name.clear();
    m_Value.clear();
    m_Attributes.clear();
    m_Empty = false;
    if (!m_Reader) {
        return false;
    }
    xmlTextReaderPtr reader = AsReader(m_Reader);
    for (;;) {
        // libxml2 returns 1 for a node, 0 at the end and -1 on an error; the last two both become
        // false. The reader stays open until Close.
        if (xmlTextReaderRead(reader) != 1) {
            return false;
        }
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
            type == XML_READER_TYPE_COMMENT) {
            continue;
        }
        if (type == XML_READER_TYPE_TEXT) {
            std::string value = Text(xmlTextReaderConstValue(reader));
            if (IsBlank(value)) {
                continue;
            }
            m_Type = NodeType::Text;
            m_Value = std::move(value);
            return true;
        }
        switch (type) {
        case XML_READER_TYPE_ELEMENT:
            m_Type = NodeType::ElementStart;
            m_Name = Text(xmlTextReaderConstName(reader));
            // Asked while the cursor is still on the element; on an attribute the answer would be
            // 0.
            m_Empty = xmlTextReaderIsEmptyElement(reader) == 1;
            if (xmlTextReaderMoveToFirstAttribute(reader) == 1) {
                do {
                    m_Attributes.emplace_back(Text(xmlTextReaderConstName(reader)),
                                              Text(xmlTextReaderConstValue(reader)));
                } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
                // The loop leaves the cursor on the last attribute. Moving back lets Line ask the
                // element's own node.
                xmlTextReaderMoveToElement(reader);
            }
            return true;
        case XML_READER_TYPE_END_ELEMENT:
            m_Type = NodeType::ElementEnd;
            m_Name = Text(xmlTextReaderConstName(reader));
            return true;
        case XML_READER_TYPE_CDATA:
            // Unlike text, a CDATA section is delivered even when it is blank.
            m_Type = NodeType::CData;
            m_Value = Text(xmlTextReaderConstValue(reader));
            return true;
        default:
            // Processing instructions and document types, for example, end up here with their name
            // only.
            m_Type = NodeType::Other;
            m_Name = Text(xmlTextReaderConstName(reader));
            return true;
        }
    }
}

std::size_t XmlPullReader::Line() const
{
    if (!m_Reader) {
        return 0;
    }
    // The parser reads ahead of the node the reader is at; the node knows its own line.
    if (xmlNodePtr node = xmlTextReaderCurrentNode(AsReader(m_Reader))) {
        const long line = xmlGetLineNo(node);
        // Without a usable line in the node, the parser's own position serves as an approximation.
        if (line > 0) {
            return static_cast<std::size_t>(line);
        }
    }
    const int line = xmlTextReaderGetParserLineNumber(AsReader(m_Reader));
    return line > 0 ? static_cast<std::size_t>(line) : 0;
}

bool XmlPullReader::SkipToEndOf(const std::string& name)
{
    // Nesting is not counted: the first end node of that name stops the loop. An empty element has
    // no end node, so callers must check IsEmptyElement first.
    while (Read()) {
        if (m_Type == NodeType::ElementEnd && m_Name == name) {
            return true;
        }
    }
    return false;
}

bool XmlPullReader::Search(const std::string& name)
{
    // Reading comes first, so the current node is never a match and repeated calls move from one
    // element to the next. A failed search has used up the rest of the file.
    while (Read()) {
        if (m_Type == NodeType::ElementStart && m_Name == name) {
            return true;
        }
    }
    return false;
}

int32_t XmlPullReader::ToInt(const std::string& text)
{
    // Leading white space is skipped as well: " 42px" gives 42.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace Project
