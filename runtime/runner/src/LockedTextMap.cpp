/*
 * Keeps texts by id behind one mutex, so that one thread can read them while another loads a new
 * language. Load goes through up to two XML files, and LoadFile stores the entries of one section
 * of each. The first entry stored for an id stays, so the order in which Load takes the files
 * decides which text wins.
 */
#include <runner/LockedTextMap.h>

#include <project/ProjectXmlReader.h>
#include <services/SystemMessages.h>

LockedTextMap::~LockedTextMap()
{
    Clear();
}

std::string LockedTextMap::Get(uint32_t id) const
{
    std::lock_guard lock(m_Lock);
    const auto it = m_Texts.find(id);
    return it == m_Texts.end() ? std::string() : it->second;
}

bool LockedTextMap::Find(uint32_t id, std::string& text) const
{
    std::lock_guard lock(m_Lock);
    const auto it = m_Texts.find(id);
    if (it == m_Texts.end()) {
        text.clear();
        return false;
    }
    text = it->second;
    return true;
}

std::string LockedTextMap::GetKeyboardName() const
{
    std::lock_guard lock(m_Lock);
    return m_KeyboardName;
}

void LockedTextMap::Clear()
{
    std::lock_guard lock(m_Lock);
    m_Texts.clear();
}

size_t LockedTextMap::Size() const
{
    std::lock_guard lock(m_Lock);
    return m_Texts.size();
}

bool LockedTextMap::Load(const std::string& primary, const std::string& secondary, Kind kind,
                         uint32_t* averageLength)
{
    if (averageLength)
        *averageLength = 0;
    Totals totals;
    bool clearForPrimary = true;
    // Read first, so its entries win: with id 5 in both files the primary's text is dropped. If
    // this file cannot be opened, nothing has been cleared yet and the primary has to do it.
    if (!secondary.empty())
        clearForPrimary = !LoadFile(secondary, kind, true, false, totals);
    const bool ok = LoadFile(primary, kind, clearForPrimary, true, totals);
    // Bytes per stored text, rounded down: lengths 10 and 15 give 12. Without a stored text the
    // result stays 0.
    if (averageLength && totals.count > 0)
        *averageLength = static_cast<uint32_t>(totals.length / totals.count);
    return ok;
}

bool LockedTextMap::LoadFile(const std::string& path, Kind kind, bool clear, bool checkVersion,
                             Totals& totals)
{
    Project::ProjectXmlReader reader;
    if (!reader.Open(path)) {
        SystemMessage::PostFileReadError(path, SystemMessage::Action::Continue);
        return false;
    }
    std::string keyboardName;
    if (checkVersion) {
        uint16_t major = 0;
        uint16_t minor = 0;
        if (!reader.ReadFileVersion(major, minor))
            return false;
        if (kind == Standard) {
            // A reader of its own: the reader only goes forward, and a file without the element
            // would otherwise be read to its end before the texts.
            Project::ProjectXmlReader keyboardReader;
            if (keyboardReader.Open(path) && keyboardReader.ReadFileVersion(major, minor))
                keyboardReader.ReadSystemKeyboard(keyboardName);
        }
    }

    // Taken only after the file is open, so a read error is posted without the lock and this call
    // leaves the old texts alone. It is then held to the end of the section: readers wait instead
    // of finding half of it.
    std::lock_guard lock(m_Lock);
    if (clear)
        m_Texts.clear();
    if (checkVersion && kind == Standard)
        m_KeyboardName = keyboardName;
    for (;;) {
        int32_t id = 0;
        std::string text;
        bool end = false;
        // A missing section, its end and an entry that cannot be read all end the section;
        // only texts that were stored count towards the average.
        if (!reader.ReadText(kind, id, text, end) || end)
            break;
        if (m_Texts.emplace(static_cast<uint32_t>(id), text).second) {
            totals.length += text.size();
            ++totals.count;
        }
    }
    return true;
}
