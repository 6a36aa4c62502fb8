// A forward-only pull reader over libxml2's xmlTextReader that skips white-space-only text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Project {

class XmlPullReader
{
public:
    enum class NodeType
    {
        None,
        ElementStart,
        ElementEnd,
        Text,
        CData,
        Other,
    };

    XmlPullReader() = default;
    ~XmlPullReader();
    XmlPullReader(const XmlPullReader&) = delete;
    XmlPullReader& operator=(const XmlPullReader&) = delete;

    // Opens the file without network access or entity loading; false when it cannot be opened.
    // A byte that is not UTF-8 in a UTF-8 file stands as U+FFFD, so that one damaged entry does
    // not cost the others; it and the first parse error are reported once per process with the
    // file and line.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_Reader != nullptr; }

    // The next node; false at the end of the file or at a parse error (the reader stays at
    // None). Text nodes of white space only (indentation) and comments are passed over.
    bool Read();
    // Reads until an element start of that exact name.
    bool Search(const std::string& name);

    NodeType Type() const { return m_Type; }
    const std::string& Name() const { return m_Name; }
    const std::string& Value() const { return m_Value; }
    // An element written as <a/>: no end node follows it.
    bool IsEmptyElement() const { return m_Empty; }
    const std::vector<std::pair<std::string, std::string>>& Attributes() const
    {
        return m_Attributes;
    }

    // The line (from 1) of the node the reader is at; 0 when no file is open.
    std::size_t Line() const;
    // Reports a problem of the file at the current line, once per process and line.
    void ReportProblem(const std::string& what) const { ReportOnce(Line(), what); }
    // Reads on to the end of the element called name that the reader is inside; false at the end
    // of the file or at a parse error.
    bool SkipToEndOf(const std::string& name);

    // Decimal with an optional sign; what follows the digits is ignored, no digits give 0.
    static int32_t ToInt(const std::string& text);

    // Replaces every byte that does not belong to a well-formed UTF-8 sequence by U+FFFD; the
    // line (from 1) of the first, 0 when there was none.
    static std::size_t RepairUtf8(std::string& text);
    // Whether the file's first bytes declare UTF-8 (no declaration, no byte-order mark of UTF-16).
    static bool IsUtf8Document(const std::string& text);

private:
    void ReportOnce(std::size_t line, const std::string& what) const;
    static void OnError(void* self, const char* message, int severity, void* locator);

    void* m_Reader = nullptr;
    std::string m_Path;
    std::string m_Buffer;
    bool m_ErrorReported = false;
    NodeType m_Type = NodeType::None;
    std::string m_Name;
    std::string m_Value;
    bool m_Empty = false;
    std::vector<std::pair<std::string, std::string>> m_Attributes;
};

} // namespace Project
