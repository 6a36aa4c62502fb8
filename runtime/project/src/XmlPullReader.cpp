#include "XmlPullReader.h"

#include <libxml/xmlreader.h>

#include <cstdlib>

namespace Project {

namespace {

xmlTextReaderPtr AsReader(void* reader)
{
    return static_cast<xmlTextReaderPtr>(reader);
}

std::string Text(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Silences libxml2's default printing of parse errors; a failed read is the caller's result.
void IgnoreErrors(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

} // namespace

XmlPullReader::~XmlPullReader()
{
    Close();
}

bool XmlPullReader::Open(const std::string& path)
{
    Close();
    xmlTextReaderPtr reader = xmlReaderForFile(
        path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader) {
        return false;
    }
    xmlTextReaderSetErrorHandler(reader, IgnoreErrors, nullptr);
    m_Reader = reader;
    return true;
}

void XmlPullReader::Close()
{
    if (m_Reader) {
        xmlFreeTextReader(AsReader(m_Reader));
        m_Reader = nullptr;
    }
    m_Type = NodeType::None;
    m_Name.clear();
    m_Value.clear();
    m_Attributes.clear();
    m_Empty = false;
}

bool XmlPullReader::Read()
{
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
            m_Empty = xmlTextReaderIsEmptyElement(reader) == 1;
            if (xmlTextReaderMoveToFirstAttribute(reader) == 1) {
                do {
                    m_Attributes.emplace_back(Text(xmlTextReaderConstName(reader)),
                                              Text(xmlTextReaderConstValue(reader)));
                } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
                xmlTextReaderMoveToElement(reader);
            }
            return true;
        case XML_READER_TYPE_END_ELEMENT:
            m_Type = NodeType::ElementEnd;
            m_Name = Text(xmlTextReaderConstName(reader));
            return true;
        case XML_READER_TYPE_CDATA:
            m_Type = NodeType::CData;
            m_Value = Text(xmlTextReaderConstValue(reader));
            return true;
        default:
            m_Type = NodeType::Other;
            m_Name = Text(xmlTextReaderConstName(reader));
            return true;
        }
    }
}

bool XmlPullReader::Search(const std::string& name)
{
    while (Read()) {
        if (m_Type == NodeType::ElementStart && m_Name == name) {
            return true;
        }
    }
    return false;
}

int32_t XmlPullReader::ToInt(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace Project
