// The project's Halyard.ini settings: the known keys with their defaults, read once per run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class HalyardIni
{
public:
    HalyardIni();
    ~HalyardIni();
    HalyardIni(const HalyardIni&) = delete;
    HalyardIni& operator=(const HalyardIni&) = delete;

    // The file becomes the appl directory followed by "Halyard.ini" (found whatever its case).
    void SetPath(const std::string& applDirectory);
    const std::string& GetPath() const { return m_Path; }

    // Fills the tree with the defaults and lays the file's texts over them. A file that cannot
    // be read or is not valid INI gives the defaults and true. An unknown category or property
    // shows the box "Error in Halyard.ini: Category '<name>' is unknown!" (or Property) and
    // gives false; the keys read before it stay.
    bool CheckKnownKeys();

    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    uint32_t GetUInt(const std::string& key, uint32_t defaultValue) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    // Entry index of a blank-separated list of 0 and 1.
    bool GetListBool(const std::string& key, uint16_t index, bool defaultValue) const;

private:
    struct Tree;
    std::string m_Path;
    std::unique_ptr<Tree> m_Tree;
};
