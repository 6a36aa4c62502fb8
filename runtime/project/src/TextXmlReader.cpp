/*
 * Reads id and text entries from an XML file through a forward-only pull reader. Open accepts a
 * file only when it finds a version element with positive numbers; each read method then searches
 * on for the next element of its name. The position never goes back, so elements that one call
 * passes over are lost to later calls.
 */
#include <project/TextXmlReader.h>

#include "XmlPullReader.h"

#include <bitset>

namespace Project {

using NodeType = XmlPullReader::NodeType;

class TextXmlReader::Impl
{
public:
    XmlPullReader reader;
};

TextXmlReader::TextXmlReader() : m_Impl(std::make_unique<Impl>()) {}

TextXmlReader::~TextXmlReader()
{
    Close();
}

bool TextXmlReader::Open(const std::string& path)
{
    XmlPullReader& reader = m_Impl->reader;
    // An open reader is refused here, because the inner Open would first close the current file.
    if (reader.IsOpen()) {
        return false;
    }
    if (!reader.Open(path)) {
        return false;
    }
    bool ok = false;
    // The first node is tested on its own, since Search begins by reading the next node and would
    // miss it.
    if (reader.Read()) {
        const bool found =
            (reader.Type() == NodeType::ElementStart && reader.Name() == "fileversion") ||
            reader.Search("fileversion");
        if (found && !reader.Attributes().empty()) {
            int32_t major = 0;
            int32_t minor = 0;
            for (const auto& [name, value] : reader.Attributes()) {
                if (name == "major") {
                    major = XmlPullReader::ToInt(value);
                } else if (name == "minor") {
                    minor = XmlPullReader::ToInt(value);
                }
            }
            // A missing attribute leaves 0, so it is refused just like version 1.0.
            ok = major > 0 && minor > 0;
        }
    }
    if (!ok) {
        reader.Close();
    }
    return ok;
}

void TextXmlReader::Close()
{
    m_Impl->reader.Close();
}

bool TextXmlReader::ReadData(int32_t& id, std::string& text)
{
    XmlPullReader& reader = m_Impl->reader;
    if (!reader.Search("data")) {
        return false;
    }
    // The bits record that an attribute was present, not that it had content: an empty text still
    // counts. False thus means either no further element or one that lacks an attribute.
    std::bitset<2> marked;
    for (const auto& [name, value] : reader.Attributes()) {
        if (name == "id") {
            id = XmlPullReader::ToInt(value);
            marked.set(0);
        } else if (name == "text") {
            text = value;
            marked.set(1);
        }
    }
    return marked.all();
}

bool TextXmlReader::ReadKeyTexts(const std::string& elementName, int32_t& id, std::string& k200,
                                 std::string& k201, std::string& k202, std::string& k203)
{
    // Cleared before the search, so no text of the previous element survives a failure; id keeps
    // its value until one is found.
    k200.clear();
    k201.clear();
    k202.clear();
    k203.clear();
    XmlPullReader& reader = m_Impl->reader;
    if (!reader.Search(elementName)) {
        return false;
    }
    std::bitset<5> marked;
    for (const auto& [name, value] : reader.Attributes()) {
        if (name == "id") {
            id = XmlPullReader::ToInt(value);
            marked.set(0);
        } else if (name == "K200") {
            k200 = value;
            marked.set(1);
        } else if (name == "K201") {
            k201 = value;
            marked.set(2);
        } else if (name == "K202") {
            k202 = value;
            marked.set(3);
        } else if (name == "K203") {
            k203 = value;
            marked.set(4);
        }
    }
    return marked.all();
}

} // namespace Project
