#include <users/UserFile.h>

#include <users/UserGroups.h>

#include <services/AtomicFile.h>
#include <services/FileOperations.h>
#include <services/RuntimeAbs.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace Users {
namespace {

namespace FS = Tiller::Utility::FileSystem;

std::unique_ptr<UserFile> g_Instance;

constexpr unsigned PrivateMode = 0600;

std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    if (path.empty() || FS::IsDirectory(path)) {
        return false;
    }
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return !file.bad();
    } catch (const std::exception&) {
        // A folder put in place of the file between the check and the read.
        return false;
    }
}

// The delivered file to the live path: moved, or copied in simulation; nothing when there is
// none or both name one file.
void Deliver(const std::string& delivered, const std::string& live, bool simulation)
{
    if (!FS::FileExists(delivered) || FS::IsDirectory(delivered) ||
        FS::IsSameFile(delivered, live)) {
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(delivered, bytes)) {
        return;
    }
    const std::size_t slash = live.rfind('/');
    if (slash != std::string::npos && !FS::CreateDirectories(live.substr(0, slash))) {
        return;
    }
    if (!FS::WriteFileAtomically(live, std::string(bytes.begin(), bytes.end()), PrivateMode)) {
        return;
    }
    if (!simulation) {
        FS::RemoveFile(delivered);
    }
}

} // namespace

UserFile* UserFile::Instance()
{
    if (!g_Instance) {
        g_Instance = std::make_unique<UserFile>();
    }
    return g_Instance.get();
}

void UserFile::DestroyInstance()
{
    g_Instance.reset();
}

bool UserFile::Open(const RuntimeAbs& runtime)
{
    const std::string name = runtime.GetProjectName();
    // Without a data path the live file would land in the working directory.
    if (runtime.GetDataDirectory().empty() || name.empty()) {
        m_Open = false;
        return false;
    }
    const std::string dataFolder = WithSlash(runtime.GetProjectDirectory()) + "data/";
    const std::string live = WithSlash(runtime.GetDataDirectory()) + name + ".PWM";
    Deliver(dataFolder + name + ".PWM", live, runtime.IsSimulation());
    return OpenPath(live, dataFolder + name + ".umod");
}

bool UserFile::OpenPath(const std::string& livePath, const std::string& markerPath)
{
    m_LivePath = livePath;
    m_MarkerPath = markerPath;
    m_Open = false;
    m_Damaged = false;
    // Changes killed before their rename left whole copies of the file beside it.
    FS::RemoveStaleTemporaries(m_LivePath);
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(m_LivePath, bytes) || !DecodeHeader(bytes, m_Header)) {
        m_Header = UserFileHeader{};
        // A file that is there but holds no readable header is damaged, not absent.
        m_Damaged = FS::FileExists(m_LivePath) && !FS::IsDirectory(m_LivePath);
        return false;
    }
    m_Open = true;
    return true;
}

void UserFile::Close()
{
    m_Open = false;
}

bool UserFile::Load(std::vector<std::uint8_t>& bytes) const
{
    UserFileHeader onDisk;
    // Another writer than this object would make the copy of the counts wrong: refuse then.
    return m_Open && ReadWhole(m_LivePath, bytes) && DecodeHeader(bytes, onDisk) &&
           onDisk.userCount == m_Header.userCount && onDisk.recordCount == m_Header.recordCount &&
           onDisk.stride == m_Header.stride && onDisk.firstRecord == m_Header.firstRecord;
}

bool UserFile::Replace(const std::vector<std::uint8_t>& bytes)
{
    return FS::WriteFileAtomically(m_LivePath, std::string(bytes.begin(), bytes.end()),
                                   PrivateMode);
}

void UserFile::TouchMarker() const
{
    if (!m_MarkerPath.empty()) {
        FS::CreateEmptyFile(m_MarkerPath);
    }
}

bool UserFile::ReadUsers(std::vector<StoredUser>& users) const
{
    users.clear();
    std::vector<std::uint8_t> bytes;
    if (!Load(bytes)) {
        return false;
    }
    for (std::uint32_t i = 0; i < m_Header.userCount; ++i) {
        StoredUser stored;
        if (!DecodeRecord(bytes, m_Header, i, stored)) {
            users.clear();
            return false;
        }
        users.push_back(std::move(stored));
    }
    return true;
}

bool UserFile::WriteFields(const User* user, const std::vector<Patch>& patches, bool marker)
{
    std::vector<std::uint8_t> bytes;
    if (!Load(bytes)) {
        return false;
    }
    const std::uint64_t base = user != nullptr ? m_Header.RecordOffset(user->recordIndex) : 0;
    for (const Patch& patch : patches) {
        const std::uint64_t target = base + patch.offset;
        // A record past the end is written where its index says, the gap zero-filled, so that
        // the next start reads it from there.
        if (target + patch.bytes.size() > bytes.size()) {
            bytes.resize(target + patch.bytes.size(), 0);
        }
        std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + target);
    }
    if (!Replace(bytes)) {
        return false;
    }
    if (marker) {
        TouchMarker();
    }
    return true;
}

bool UserFile::WriteFlags(const User& user)
{
    std::vector<std::uint8_t> bytes(2);
    PutLe16(bytes.data(), user.Flags());
    return WriteFields(&user, {{RecordField::Flags, bytes}}, false);
}

bool UserFile::WriteLanguage(const User& user)
{
    return WriteFields(&user, {{RecordField::Language, {user.language}}}, false);
}

bool UserFile::WriteFailedLogins(const User& user)
{
    return WriteFields(&user, {{RecordField::FailedLogins, {user.failedLogins}}}, false);
}

bool UserFile::WriteDayNumber(const User& user)
{
    std::vector<std::uint8_t> bytes(4);
    PutLe32(bytes.data(), user.passwordDay);
    return WriteFields(&user, {{RecordField::PasswordDay, bytes}}, false);
}

bool UserFile::WriteHistory(const User& user)
{
    return WriteFields(&user, {{RecordField::KeyIndex, EncodeDigestAndHistory(user, m_Header)}},
                       true);
}

bool UserFile::ReadHistory(User& user) const
{
    std::vector<std::uint8_t> bytes;
    StoredUser stored;
    if (!Load(bytes) || user.recordIndex >= m_Header.recordCount ||
        !DecodeRecord(bytes, m_Header, user.recordIndex, stored)) {
        return false;
    }
    user.history = stored.user.history;
    user.historyDepth = m_Header.historyDepth;
    return true;
}

int UserFile::GroupIndexOf(const User& user)
{
    return user.group != nullptr ? user.group->index : -1;
}

bool UserFile::WriteGroup(const User& user)
{
    std::vector<std::uint8_t> words = EncodeGroupWords(GroupIndexOf(user), m_Header);
    return WriteFields(&user, {{m_Header.stride - words.size(), std::move(words)}}, true);
}

bool UserFile::WritePasswordChange(const User& user)
{
    std::vector<std::uint8_t> flags(2);
    PutLe16(flags.data(), user.Flags());
    std::vector<std::uint8_t> day(4);
    PutLe32(day.data(), user.passwordDay);
    return WriteFields(&user,
                       {{RecordField::KeyIndex, EncodeDigestAndHistory(user, m_Header)},
                        {RecordField::Flags, flags},
                        {RecordField::PasswordDay, day}},
                       true);
}

bool UserFile::AppendUser(const User& user)
{
    UserFileHeader counted = m_Header;
    ++counted.userCount;
    ++counted.recordCount;
    std::vector<std::uint8_t> header(UserFileHeader::Size, 0);
    EncodeHeader(counted, header);
    std::vector<std::uint8_t> counts(header.begin() + 36, header.begin() + 48);
    if (!WriteFields(nullptr,
                     {{m_Header.RecordOffset(user.recordIndex),
                       EncodeRecord(user, GroupIndexOf(user), m_Header)},
                      {36, counts}},
                     true)) {
        return false;
    }
    m_Header = counted;
    return true;
}

bool UserFile::RemoveUser(const User& user,
                          std::vector<std::pair<std::uint32_t, std::uint32_t>>& renumbered)
{
    renumbered.clear();
    std::vector<std::uint8_t> bytes;
    if (!Load(bytes) || m_Header.userCount == 0 || user.recordIndex >= m_Header.userCount) {
        return false;
    }
    const std::uint64_t start = m_Header.RecordOffset(user.recordIndex);
    if (start + m_Header.stride > bytes.size()) {
        return false;
    }
    bytes.erase(bytes.begin() + start, bytes.begin() + start + m_Header.stride);
    for (std::uint32_t j = user.recordIndex; j + 1 < m_Header.userCount; ++j) {
        const std::uint64_t at = m_Header.RecordOffset(j);
        if (at + 4 > bytes.size()) {
            return false;
        }
        renumbered.emplace_back(GetLe32(bytes.data() + at), j);
        PutLe32(bytes.data() + at, j);
    }
    UserFileHeader counted = m_Header;
    --counted.userCount;
    if (counted.recordCount > 0) {
        --counted.recordCount;
    }
    EncodeHeader(counted, bytes);
    if (!Replace(bytes)) {
        renumbered.clear();
        return false;
    }
    m_Header = counted;
    TouchMarker();
    return true;
}

} // namespace Users
