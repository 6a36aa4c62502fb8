// An id -> text table of one text section of the language files, with its own lock: the GUI
// thread refills it at every language change while other threads read it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class LockedTextMap
{
public:
    // Sections of the language files.
    enum Kind : uint8_t
    {
        Standard = 0,
        Error = 1,
        Help = 2,
        System = 3,
    };

    LockedTextMap() = default;
    ~LockedTextMap();
    LockedTextMap(const LockedTextMap&) = delete;
    LockedTextMap& operator=(const LockedTextMap&) = delete;

    // A copy of the text, empty for an unknown id. Any thread.
    std::string Get(uint32_t id) const;
    // The text into text; false, and text empty, for an id the table does not hold. Any thread.
    bool Find(uint32_t id, std::string& text) const;

    // Fills the table from the secondary file (the runtime's system texts; may be empty) and then
    // the primary one (the project's language file, version checked). For equal ids the text
    // read first stays, so the secondary file wins. averageLength, when given, becomes the mean
    // length of the texts stored (0 when none were). False when the primary file is unusable;
    // an unreadable file posts system message 2 and the table keeps what the other file gave.
    bool Load(const std::string& primary, const std::string& secondary, Kind kind,
              uint32_t* averageLength = nullptr);

    // The system keyboard name that the last primary file of kind Standard gave.
    std::string GetKeyboardName() const;
    void Clear();
    size_t Size() const;

private:
    struct Totals
    {
        uint64_t length = 0;
        uint32_t count = 0;
    };
    bool LoadFile(const std::string& path, Kind kind, bool clear, bool checkVersion,
                  Totals& totals);

    mutable std::mutex m_Lock;
    std::unordered_map<uint32_t, std::string> m_Texts;
    std::string m_KeyboardName;
};
