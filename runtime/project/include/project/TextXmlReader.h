// Forward-only reader of a text file such as the system key texts: version, "data" and key texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Project {

class TextXmlReader
{
public:
    TextXmlReader();
    ~TextXmlReader();
    TextXmlReader(const TextXmlReader&) = delete;
    TextXmlReader& operator=(const TextXmlReader&) = delete;

    // False when already open, when the file cannot be read, or when its "fileversion" lacks a
    // major and a minor above 0.
    bool Open(const std::string& path);
    // After it the reader may be opened again.
    void Close();
    // The next "data" element with both "id" and "text".
    bool ReadData(int32_t& id, std::string& text);
    // The next element of that name with "id" and the four texts "K200" to "K203"; the texts are
    // emptied first.
    bool ReadKeyTexts(const std::string& elementName, int32_t& id, std::string& k200,
                      std::string& k201, std::string& k202, std::string& k203);

private:
    class Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace Project
