// The live user file: delivered in the project's data/ folder, moved into the data path at start
// and rewritten whole through a temporary file at every change.
#pragma once

#include <users/UserFileFormat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RuntimeAbs;

namespace Users {

// No file stays open between operations. Every change reads the file, changes the bytes of its
// fields and replaces the file atomically (temporary file, fsync, rename), so a crash leaves the
// old or the new file and a failed change leaves the file as it was. A live file that this
// object creates gets mode 0600: it holds the password digests.
class UserFile
{
public:
    static UserFile* Instance();
    static void DestroyInstance();

    // Live path: data directory + project name + ".PWM"; the delivered file in the project's
    // data/ folder is moved there (copied in simulation). Then OpenPath.
    bool Open(const RuntimeAbs& runtime);
    // Reads the header of the live file; false for a folder, a missing file or a short header.
    bool OpenPath(const std::string& livePath, const std::string& markerPath);
    void Close();
    bool IsOpen() const { return m_Open; }
    // The last OpenPath found a file whose header cannot be read (cut short, wrong layout).
    bool IsDamaged() const { return m_Damaged; }

    const UserFileHeader& Header() const { return m_Header; }
    const std::string& LivePath() const { return m_LivePath; }
    const std::string& MarkerPath() const { return m_MarkerPath; }

    // The records of the header's user count; false when one of them lies outside the file.
    bool ReadUsers(std::vector<StoredUser>& users) const;

    bool WriteFlags(const User& user);
    bool WriteLanguage(const User& user);
    bool WriteFailedLogins(const User& user);
    bool WriteDayNumber(const User& user);
    // Key index, digest and the history slots; then the marker file.
    bool WriteHistory(const User& user);
    // The history slots of the file into the user.
    bool ReadHistory(User& user) const;
    // The group words; then the marker file.
    bool WriteGroup(const User& user);
    // History, flags and password day in one replacement (a password change); then the marker.
    bool WritePasswordChange(const User& user);
    // The record at the user's index and both counts raised; then the marker.
    bool AppendUser(const User& user);
    // Cuts the user's record out and renumbers the records behind it; both counts lowered. The
    // pairs (old record index, new record index) tell the caller whom to renumber in memory.
    bool RemoveUser(const User& user,
                    std::vector<std::pair<std::uint32_t, std::uint32_t>>& renumbered);

    static int GroupIndexOf(const User& user);

private:
    struct Patch
    {
        std::uint64_t offset;
        std::vector<std::uint8_t> bytes;
    };

    bool Load(std::vector<std::uint8_t>& bytes) const;
    bool Replace(const std::vector<std::uint8_t>& bytes);
    // Patches at record offsets of the user (or absolute with none).
    bool WriteFields(const User* user, const std::vector<Patch>& patches, bool marker);
    void TouchMarker() const;

    std::string m_LivePath;
    std::string m_MarkerPath;
    UserFileHeader m_Header;
    bool m_Open = false;
    bool m_Damaged = false;
};

} // namespace Users
