// A forward-only pull reader over libxml2's xmlTextReader that skips white-space-only text.
#pragma once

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

    // Decimal with an optional sign; what follows the digits is ignored, no digits give 0.
    static int32_t ToInt(const std::string& text);

private:
    void* m_Reader = nullptr;
    NodeType m_Type = NodeType::None;
    std::string m_Name;
    std::string m_Value;
    bool m_Empty = false;
    std::vector<std::pair<std::string, std::string>> m_Attributes;
};

} // namespace Project
