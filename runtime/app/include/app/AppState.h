// The persisted application state: a tree of category.property texts with typed access, the
// change, hold and save protocol, and loading and resetting against the running project.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ProjectHeaderAbs;

// A variant stores the whole tree somewhere (StoreText) and fetches it again (FetchText).
// Getters return their default for an absent key or a text that does not convert. No lock:
// one thread at a time.
class AppState
{
public:
    static constexpr uint32_t Signature = 2009879978; // 0x77CC55AA

    AppState();
    virtual ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // The store's path becomes the directory followed by "AppState", no separator added.
    void SetPath(const std::string& directory);
    const std::string& GetPath() const { return m_Path; }

    // Fetches and checks the stored state: a missing or unreadable state, another marker,
    // another project name (compared in lower case) or build count resets it to the project's
    // defaults and sets the reset flag; otherwise the per-project lists whose length differs
    // from the project's counts are renewed. Either way the state is written once. Always true.
    bool Load(const std::string& projectName, const ProjectHeaderAbs& header, bool& reset);
    // A fresh state for the project; the result of writing it.
    bool Reset(const std::string& projectName, const ProjectHeaderAbs& header);
    // Fetches the text and parses it into the tree; false when either fails.
    bool ReadTree();

    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    uint32_t GetUInt(const std::string& key, uint32_t defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    // Entry index of a list of blank-separated numbers; the list ends at the first entry that
    // does not convert.
    uint16_t GetListUShort(const std::string& key, uint16_t index, uint16_t defaultValue) const;
    bool GetListBool(const std::string& key, uint16_t index, bool defaultValue) const;
    // 32-bit entries, "-1" and 4294967295 alike.
    uint32_t GetListUInt(const std::string& key, uint16_t index, uint32_t defaultValue) const;
    // Blank-separated tokens of any kind.
    uint16_t CountListEntries(const std::string& key) const;
    std::vector<uint16_t> GetUShortVector(const std::string& key,
                                          const std::vector<uint16_t>& defaultValue) const;
    // False, with x and y 0 or only x read, unless two numbers are stored.
    bool GetKeyboardPos(uint32_t index, uint16_t& x, uint16_t& y) const;
    bool GetDialogPos(uint32_t index, uint16_t& x, uint16_t& y) const;
    bool GetWindowPos(int32_t& x, int32_t& y) const;

    // Each store marks the state changed and, with save, saves (not forced). A text holding a
    // line break or a NUL is refused and changes nothing.
    void SetUInt(const std::string& key, uint32_t value, bool save);
    void SetBool(const std::string& key, bool value, bool save);
    void SetString(const std::string& key, const std::string& value, bool save);
    void SetUChar(const std::string& key, uint8_t value, bool save);
    void SetUShortVector(const std::string& key, const std::vector<uint16_t>& values, bool save);
    // Rebuild the list with the entry replaced (an index beyond the list changes no entry),
    // every entry followed by one blank, and store it with save. Never lengthens a list.
    void SetListBool(const std::string& key, uint16_t index, bool value);
    void SetListUShort(const std::string& key, uint16_t index, uint16_t value);
    // Entries are written in signed decimal, so none is written as 4294967295.
    void SetListUInt(const std::string& key, uint16_t index, uint32_t value);
    static std::string MakeListUShort(uint16_t count, uint16_t value);
    static std::string MakeListBool(uint16_t count, bool value);
    static std::string MakeListUInt(uint16_t count, uint32_t value);

    void SetKeyboardPos(uint32_t index, uint16_t x, uint16_t y, bool save);
    void SetDialogPos(uint32_t index, uint16_t x, uint16_t y, bool save);
    void SetWindowPos(int32_t x, int32_t y, bool save);
    // Lengthens "General.CurrentConversions" with zeros or cuts it to the count, stores it with
    // save and reloads the conversion list; counts 0 and 1 change nothing.
    void SetConversionCount(uint16_t count);

    // The in-memory conversion list (one entry per conversion of the project). An index beyond
    // it is refused; a write reaches the tree at the next save.
    uint16_t GetConversion(uint16_t index, uint16_t defaultValue) const;
    void SetConversion(uint16_t index, uint16_t value);

    bool IsChanged() const { return m_Changed || m_ConversionsChanged; }
    // While saving is held an unforced save only marks the state changed and returns false.
    bool Save(bool force);
    void HoldSaving() { m_SavingHeld = true; }
    void ResumeSaving(bool saveNow);
    void Clear();

protected:
    // Writes the whole tree to the store.
    virtual bool StoreText() = 0;
    // Appends the stored text to the stream; an empty or missing store appends nothing.
    virtual bool FetchText(std::ostream& text) = 0;

    // The INI text of the tree, lines ended by "\n"; false when the writer fails.
    bool WriteIniText(std::string& text) const;
    bool SavesAtDestruction() const { return m_SaveAtDestruction; }
    void SetSaveAtDestruction(bool save) { m_SaveAtDestruction = save; }

private:
    void StoreList(const std::string& key, const std::string& text, uint16_t count);
    void ReloadConversions();

    struct Tree;
    std::unique_ptr<Tree> m_Tree;
    std::string m_Path;
    bool m_SaveAtDestruction = true;
    bool m_SavingHeld = false;
    bool m_Changed = false;
    bool m_ConversionsChanged = false;
    std::vector<uint16_t> m_Conversions;
};
