/*
 * Keeps a graph ring's samples in a fixed-size file, so that history can be saved continuously and
 * loaded back. The file is a header, the tag ids and one record per ring slot, each a 64-bit time
 * followed by one float per tag. CreateFrom builds a whole file beside the real one and renames it
 * into place; Append then changes one record and the header's count and oldest offset. ReadLocked
 * is the common validating reader, and its callers must already hold the mutex. Verify moves a
 * corrupt file aside, and RecoverInto later salvages records from there.
 */
#include <graphs/TdbFile.h>

#include <graphs/GraphBuffers.h>
#include <services/DiskSpace.h>
#include <services/LocalDateTime.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Graphs {

namespace {

// Longest wait for the file mutex. Callers that time out report failure or Unavailable instead of
// blocking on.
constexpr auto LockWait = std::chrono::milliseconds(5000);
constexpr char Magic[4] = {'T', 'D', 'B', '\0'};

// Owns a descriptor and closes it on scope exit. Copying is deleted because two owners would close
// the same number twice, and by then it may belong to another file.
class Fd
{
public:
    explicit Fd(int fd) : m_Fd(fd) {}
    ~Fd()
    {
        if (m_Fd >= 0) {
            ::close(m_Fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_Fd; }
    bool Valid() const { return m_Fd >= 0; }
    // Gives up ownership, so the caller can close the descriptor itself and see the result, which
    // the destructor ignores.
    int Release()
    {
        int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }

private:
    int m_Fd;
};

// Loops because pread may return fewer bytes than asked for. End of file counts as failure, so
// success means the whole block was filled.
bool ReadAt(int fd, void* data, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

// Copies bytes instead of casting the pointer, since fields in a packed record need not be aligned
// for their type. Values are in the machine's own byte order, as Put writes them.
template <typename T> T Get(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T> void Put(std::vector<std::uint8_t>& out, T value)
{
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// A directory can be opened read-only without an error, so it is ruled out before the open.
int OpenRegular(const std::string& path, int flags)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return -1;
    }
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

// A rename is lasting only once the directory entry itself reaches the disk. This is best effort:
// a failure is not reported.
void SyncDirectoryOf(const std::string& path)
{
    std::string directory = std::filesystem::path(path).parent_path().string();
    Fd fd(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) {
        ::fsync(fd.Get());
    }
}

} // namespace

TdbFile::TdbFile(std::string path, std::uint16_t blockId, std::vector<std::uint32_t> tagIds,
                 std::uint32_t capacity)
    : m_Path(std::move(path)), m_BlockId(blockId), m_TagIds(std::move(tagIds)), m_Capacity(capacity)
{}

std::string TdbFile::FileName(std::uint16_t blockId)
{
    return "GraphBlock_" + std::to_string(blockId) + ".TDB";
}

// Computed in 64 bits, as capacity times record length can pass 4 GiB. With 3 tags and 1000 slots:
// 20 + 12 + 1000 * (8 + 12) = 20032 bytes.
std::uint64_t TdbFile::FileSize(std::size_t tagCount, std::uint32_t capacity)
{
    return HeaderFixed + 4 * static_cast<std::uint64_t>(tagCount) +
           static_cast<std::uint64_t>(capacity) * (RecordFixed + 4 * tagCount);
}

std::uint32_t TdbFile::HeaderLength() const
{
    return HeaderFixed + 4 * static_cast<std::uint32_t>(m_TagIds.size());
}

std::uint32_t TdbFile::RecordLength() const
{
    return RecordFixed + 4 * static_cast<std::uint32_t>(m_TagIds.size());
}

bool TdbFile::Create()
{
    return CreateFrom(nullptr);
}

// Replaces the file with the ring's present content. The lock keeps appends through this object
// from landing in the old file while the new one is being built.
bool TdbFile::Rewrite(GraphRing& ring)
{
    std::unique_lock lock(m_Mutex, LockWait);
    return lock.owns_lock() && CreateFrom(&ring);
}

std::string TdbFile::TemporaryPath() const
{
    return m_Path + ".new";
}

// Removes a temporary file left behind when a create was cut off before its rename. Under the lock
// it cannot hit one that Rewrite is still filling.
void TdbFile::DiscardUnfinishedCreate()
{
    std::unique_lock lock(m_Mutex, LockWait);
    std::error_code error;
    if (lock.owns_lock() && !std::filesystem::is_directory(TemporaryPath(), error)) {
        std::filesystem::remove(TemporaryPath(), error);
    }
}

// Builds the file from the ring, or an empty one for null. The old file stays in place until the
// rename, so a failure at any earlier step leaves it as it was.
bool TdbFile::CreateFrom(GraphRing* ring)
{
    // The tag count is stored in a single byte, hence the limit of 255.
    if (m_Capacity == 0 || m_TagIds.size() > 255) {
        return false;
    }
    std::uint64_t size = FileSize(m_TagIds.size(), m_Capacity);
    std::string directory = std::filesystem::path(m_Path).parent_path().string();
    // The space is needed on top of the existing file, because both exist until the rename.
    if (!Tiller::Utility::FileSystem::CheckFreeSpace(directory.empty() ? "." : directory, size)) {
        return false;
    }
    std::vector<std::uint8_t> header;
    header.insert(header.end(), Magic, Magic + 4);
    Put<std::uint16_t>(header, m_BlockId);
    header.push_back(static_cast<std::uint8_t>(m_TagIds.size()));
    // Holds just the low byte: 100 tags give a length of 420, stored as 164. The readers here
    // therefore derive the length from the tag count.
    header.push_back(static_cast<std::uint8_t>(HeaderLength() & 0xFF));
    std::uint32_t count = ring != nullptr ? ring->Count() : 0;
    // The oldest slot keeps its ring position, since WriteRecords copies slots without reordering
    // them.
    std::uint32_t oldest = ring != nullptr && count > 0 ? ring->Indices().oldest.load() : 0;
    Put<std::uint32_t>(header, count);
    // Stored as a byte offset, not a slot number. With 3 tags the header is 32 and a record 20
    // bytes long, so slot 2 is stored as 72.
    Put<std::uint32_t>(header, HeaderLength() + RecordLength() * oldest);
    Put<std::uint16_t>(header, static_cast<std::uint16_t>(RecordLength()));
    Put<std::uint16_t>(header, 0);
    for (std::uint32_t id : m_TagIds) {
        Put<std::uint32_t>(header, id);
    }

    const std::string temporary = TemporaryPath();
    // O_TRUNC drops whatever an earlier interrupted attempt left under this name.
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        return false;
    }
    // The reserved blocks read as zeros: the empty data area.
    bool written = ::posix_fallocate(fd.Get(), 0, static_cast<off_t>(size)) == 0 &&
                   WriteAt(fd.Get(), header.data(), header.size(), 0) &&
                   (ring == nullptr || WriteRecords(fd.Get(), *ring)) && ::fsync(fd.Get()) == 0;
    // The data was synced above, before the rename, so the final name never points to a file whose
    // content is still unwritten. Release keeps the destructor from closing a second time; if
    // writing failed, close is skipped and the destructor does it.
    if (!written || ::close(fd.Release()) != 0 ||
        ::rename(temporary.c_str(), m_Path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncDirectoryOf(m_Path);
    return true;
}

bool TdbFile::WriteRecords(int fd, GraphRing& ring)
{
    // Every slot as the ring holds it, in the file's tag order, in large runs.
    std::vector<GraphTagBuffer*> buffers;
    for (std::uint32_t id : m_TagIds) {
        // A tag the ring lacks gives null, and its column is written as 0 so that the record
        // layout still matches the ids in the header.
        buffers.push_back(ring.FindTag(id));
    }
    std::uint64_t recordLength = RecordLength();
    // Records per write of up to 4 MiB. With 20-byte records that is 4194304 / 20 = 209715.
    std::uint64_t perChunk = std::max<std::uint64_t>(1, (4u << 20) / recordLength);
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t first = 0; first < m_Capacity; first += perChunk) {
        std::uint64_t end = std::min<std::uint64_t>(m_Capacity, first + perChunk);
        chunk.clear();
        for (std::uint64_t slot = first; slot < end; ++slot) {
            auto index = static_cast<std::uint32_t>(slot);
            Put<std::uint64_t>(chunk, ring.Times().Get(index));
            for (GraphTagBuffer* buffer : buffers) {
                Put<float>(chunk, buffer != nullptr ? buffer->GetAt(index) : 0.0f);
            }
        }
        if (!WriteAt(fd, chunk.data(), chunk.size(), HeaderLength() + first * recordLength)) {
            return false;
        }
    }
    return true;
}

// Passing this instead of null makes ReadLocked validate each counted record without collecting
// any. It is static, so the returned reference stays valid.
const TdbFile::RecordVisitor& TdbFile::SkipRecords()
{
    static const RecordVisitor skip = [](const TdbContents&, std::uint32_t, std::uint64_t,
                                         const std::uint8_t*) {};
    return skip;
}

// Validates the file and reads its counted records, oldest first, into contents.records, or hands
// them to visit if one is given. The verdict is left in check. A file with other tags or another
// capacity is still read in full and returned. A visitor may already have seen records when a
// later one proves corrupt, so it must not treat them as final before this returns.
std::optional<TdbContents> TdbFile::ReadLocked(TdbCheck& check, const RecordVisitor* visit)
{
    std::error_code error;
    if (!std::filesystem::exists(m_Path, error)) {
        check = TdbCheck::Missing;
        return std::nullopt;
    }
    Fd fd(OpenRegular(m_Path, O_RDONLY));
    if (!fd.Valid()) {
        check = TdbCheck::Unavailable;
        return std::nullopt;
    }
    struct stat info
    {
    };
    std::uint8_t header[HeaderFixed];
    if (::fstat(fd.Get(), &info) != 0 || !ReadAt(fd.Get(), header, sizeof header, 0) ||
        std::memcmp(header, Magic, 4) != 0) {
        check = TdbCheck::Corrupt;
        return std::nullopt;
    }
    TdbContents contents;
    contents.blockId = Get<std::uint16_t>(header + 4);
    std::uint32_t tagCount = header[6];
    std::uint32_t headerLength = HeaderFixed + 4 * tagCount;
    std::uint32_t recordLength = RecordFixed + 4 * tagCount;
    std::uint32_t count = Get<std::uint32_t>(header + 8);
    std::uint32_t oldestOffset = Get<std::uint32_t>(header + 12);
    auto fileSize = static_cast<std::uint64_t>(info.st_size);
    // The length test comes before the subtraction, which is unsigned and would wrap for a file
    // shorter than its header. What follows the header must be a whole number of records.
    if (Get<std::uint16_t>(header + 16) != recordLength || fileSize < headerLength ||
        (fileSize - headerLength) % recordLength != 0) {
        check = TdbCheck::Corrupt;
        return std::nullopt;
    }
    std::uint64_t capacity = (fileSize - headerLength) / recordLength;
    // The capacity is not stored but follows from the file size. One slot has to stay free, so 100
    // slots allow a count of at most 99; 1ull makes the sum 64-bit, so a count of 0xFFFFFFFF
    // cannot wrap to 0. The oldest offset must fall exactly on a record inside the file.
    if (capacity == 0 || capacity > 0xFFFFFFFFull || count + 1ull > capacity ||
        oldestOffset < headerLength || (oldestOffset - headerLength) % recordLength != 0 ||
        (oldestOffset - headerLength) / recordLength >= capacity) {
        check = TdbCheck::Corrupt;
        return std::nullopt;
    }
    contents.capacity = static_cast<std::uint32_t>(capacity);
    contents.oldestSlot = (oldestOffset - headerLength) / recordLength;
    contents.tagIds.resize(tagCount);
    if (tagCount > 0 && !ReadAt(fd.Get(), contents.tagIds.data(), 4 * tagCount, HeaderFixed)) {
        check = TdbCheck::Corrupt;
        return std::nullopt;
    }
    // Sorted copies are compared, so the same tags in another order still fit. contents.tagIds
    // keeps the file's order, because the values in each record follow it.
    std::vector<std::uint32_t> own = m_TagIds;
    std::vector<std::uint32_t> theirs = contents.tagIds;
    std::sort(own.begin(), own.end());
    std::sort(theirs.begin(), theirs.end());
    if (own != theirs) {
        check = TdbCheck::OtherTags;
    } else {
        // Provisional until the records are read: a bad one below turns the verdict into Corrupt.
        check = contents.capacity == m_Capacity ? TdbCheck::Fits : TdbCheck::OtherCapacity;
    }
    // The records are read in slot order from the oldest on, in runs of contiguous slots.
    constexpr std::uint64_t ChunkBytes = 4 << 20;
    std::uint64_t perChunk = std::max<std::uint64_t>(1, ChunkBytes / recordLength);
    std::vector<std::uint8_t> chunk;
    if (visit == nullptr) {
        // The count was checked against the real file size above, so a damaged header cannot ask
        // for an absurd allocation.
        contents.records.resize(count);
    }
    // Bounds for a believable time stamp. LatestAheadMs leaves room for samples stamped somewhat
    // ahead of the present clock.
    const std::uint64_t earliest = EarliestSampleTime;
    const std::uint64_t latest =
        static_cast<std::uint64_t>(Tiller::Utility::Clock::GetSystemTimeMs()) + LatestAheadMs;
    std::uint32_t done = 0;
    while (done < count) {
        std::uint64_t slot = (contents.oldestSlot + static_cast<std::uint64_t>(done)) % capacity;
        // A run ends at the chunk size, the end of the file or the last counted record. With 10
        // slots, oldest 7 and count 9, the first run is slots 7 to 9 and the second slots 0 to 5.
        std::uint64_t run = std::min<std::uint64_t>({perChunk, capacity - slot, count - done});
        chunk.resize(run * recordLength);
        if (!ReadAt(fd.Get(), chunk.data(), chunk.size(), headerLength + slot * recordLength)) {
            check = TdbCheck::Corrupt;
            return std::nullopt;
        }
        for (std::uint64_t r = 0; r < run; ++r) {
            const std::uint8_t* at = chunk.data() + r * recordLength;
            const auto time = Get<std::uint64_t>(at);
            // The newest slot of a fresh file may still be empty; any other time must be one the
            // clock could have stamped.
            if ((time < earliest || time > latest) && !(time == 0 && done + 1 == count)) {
                check = TdbCheck::Corrupt;
                return std::nullopt;
            }
            if (visit != nullptr) {
                (*visit)(contents, static_cast<std::uint32_t>(slot + r), Get<std::uint64_t>(at),
                         at + RecordFixed);
                // Counted per record, not per run, because the empty-slot test above needs done to
                // be the index of the record at hand.
                ++done;
                continue;
            }
            TdbRecord& sample = contents.records[done++];
            sample.time = Get<std::uint64_t>(at);
            sample.values.resize(tagCount);
            std::memcpy(sample.values.data(), at + RecordFixed, 4 * tagCount);
        }
    }
    return contents;
}

// Gives the verdict and leaves the file alone, unlike Verify.
TdbCheck TdbFile::Check()
{
    std::unique_lock lock(m_Mutex, LockWait);
    if (!lock.owns_lock()) {
        return TdbCheck::Unavailable;
    }
    TdbCheck check = TdbCheck::Missing;
    ReadLocked(check, &SkipRecords());
    return check;
}

// Checks the file and clears away one that cannot be used: a corrupt file is renamed, one with
// other tags is deleted. OtherCapacity is left for the caller, since Read still accepts such a
// file. The result tells what was found, not what is on disk afterwards.
TdbCheck TdbFile::Verify()
{
    std::unique_lock lock(m_Mutex, LockWait);
    if (!lock.owns_lock()) {
        return TdbCheck::Unavailable;
    }
    TdbCheck check = TdbCheck::Missing;
    ReadLocked(check, &SkipRecords());
    if (check == TdbCheck::Corrupt) {
        // Set aside rather than deleted: the whole records of a file cut short are still there.
        if (::rename(m_Path.c_str(), DamagedPath().c_str()) == 0) {
            HALYARD_LOG(kc::Logger::Log::Warning, "Graph")
                << "the continuous-saving file " << m_Path << " is corrupt; set aside as "
                << DamagedPath() << std::endl;
            SystemMessage::PostError("Cannot load TDB file: file is corrupt. It is kept as " +
                                     DamagedPath() + ".");
        } else {
            HALYARD_LOG(kc::Logger::Log::Warning, "Graph")
                << "the continuous-saving file " << m_Path << " is corrupt; deleted" << std::endl;
            SystemMessage::PostError(
                "Cannot load TDB file: file is corrupt. The file will be deleted.");
            ::unlink(m_Path.c_str());
        }
    } else if (check == TdbCheck::OtherTags) {
        SystemMessage::PostError("Cannot load TDB file: Tags in file are different from current "
                                 "graph block. The file will be deleted.");
        ::unlink(m_Path.c_str());
    }
    return check;
}

// Returns the records in memory, also when the capacity differs, so that they can be carried over
// to a ring of another size.
std::optional<TdbContents> TdbFile::Read()
{
    std::unique_lock lock(m_Mutex, LockWait);
    if (!lock.owns_lock()) {
        return std::nullopt;
    }
    TdbCheck check = TdbCheck::Missing;
    auto contents = ReadLocked(check);
    if (check != TdbCheck::Fits && check != TdbCheck::OtherCapacity) {
        return std::nullopt;
    }
    return contents;
}

// Writes one record into its slot and then makes the header count it. values follows the file's
// tag order; missing entries are stored as 0 and surplus ones ignored. Nothing is forced to disk
// here; that is what Sync does.
bool TdbFile::Append(std::uint32_t slot, std::uint64_t time, const std::vector<float>& values,
                     std::uint32_t count, std::uint32_t oldestSlot)
{
    std::unique_lock lock(m_Mutex, LockWait);
    if (!lock.owns_lock()) {
        return false;
    }
    Fd fd(OpenRegular(m_Path, O_RDWR));
    std::uint8_t header[HeaderFixed];
    if (!fd.Valid() || !ReadAt(fd.Get(), header, sizeof header, 0) ||
        std::memcmp(header, Magic, 4) != 0) {
        return false;
    }
    // The layout comes from the file's own header, so the record fits the file as it stands. The
    // stored record length must agree with the tag count, or the offsets below would be wrong.
    std::uint32_t tagCount = header[6];
    std::uint64_t headerLength = HeaderFixed + 4 * tagCount;
    std::uint64_t recordLength = Get<std::uint16_t>(header + 16);
    if (recordLength != RecordFixed + 4 * tagCount || slot >= m_Capacity ||
        oldestSlot >= m_Capacity) {
        return false;
    }
    std::vector<std::uint8_t> record;
    record.reserve(recordLength);
    Put<std::uint64_t>(record, time);
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        Put<float>(record, t < values.size() ? values[t] : 0.0f);
    }
    // Count and oldest offset lie side by side at bytes 8 and 12, so one 8-byte write updates
    // both.
    std::vector<std::uint8_t> commit;
    Put<std::uint32_t>(commit, count);
    Put<std::uint32_t>(commit,
                       static_cast<std::uint32_t>(headerLength + recordLength * oldestSlot));
    // The && keeps the order: if the record fails to write, the header is not touched and still
    // describes the earlier state.
    return WriteAt(fd.Get(), record.data(), record.size(), headerLength + recordLength * slot) &&
           WriteAt(fd.Get(), commit.data(), commit.size(), 8);
}

// Sets count and oldest slot to zero and clears slot 0. The other records keep their bytes but are
// no longer counted, so readers skip them.
bool TdbFile::MarkEmpty()
{
    return Append(0, 0, {}, 0, 0);
}

// Fills the ring from the file, slot for slot. False means the ring's indices were left unchanged,
// although some of its slots may already be overwritten. A file without records also gives false.
bool TdbFile::LoadIntoRing(GraphRing& ring)
{
    std::unique_lock lock(m_Mutex, LockWait);
    if (!lock.owns_lock() || ring.TagCount() == 0) {
        return false;
    }
    // The records go straight into the ring's slots; the ring is published only at the end.
    std::vector<GraphTagBuffer*> targets;
    bool mapped = false;
    std::uint32_t count = 0;
    std::uint64_t newest = 0;
    RecordVisitor store = [&](const TdbContents& header, std::uint32_t slot, std::uint64_t time,
                              const std::uint8_t* values) {
        // Slot numbers are valid only for a ring of the same size. Skipping here leaves count at
        // 0, which makes the load fail below.
        if (header.capacity != ring.Capacity()) {
            return;
        }
        // The file's tag order is first known when a record arrives, so the column-to-buffer table
        // is built once, at the first one. Tags the ring lacks stay null and their values are
        // dropped.
        if (!mapped) {
            for (std::uint32_t id : header.tagIds) {
                targets.push_back(ring.FindTag(id));
            }
            mapped = true;
        }
        ring.Times().Set(slot, time);
        for (std::size_t t = 0; t < targets.size(); ++t) {
            if (targets[t] != nullptr) {
                float value;
                std::memcpy(&value, values + 4 * t, 4);
                targets[t]->SetAt(slot, value);
            }
        }
        // Records arrive oldest first, so after the last call this holds the time of the newest.
        newest = time;
        ++count;
    };
    TdbCheck check = TdbCheck::Missing;
    std::optional<TdbContents> contents = ReadLocked(check, &store);
    if (!contents || check != TdbCheck::Fits || contents->capacity != ring.Capacity() ||
        count == 0) {
        return false;
    }
    bool anyMapped = false;
    // The file matches this object's tags at this point, but the ring may still hold none of them.
    for (std::uint32_t id : contents->tagIds) {
        anyMapped = anyMapped || ring.FindTag(id) != nullptr;
    }
    if (!anyMapped) {
        lock.unlock();
        SystemMessage::PostError(
            "Cannot load TDB file: No tags found to import. The file will be deleted.");
        ::unlink(m_Path.c_str());
        return false;
    }
    // The record goes to its slot before the header counts it, so every counted record is
    // whole; only an empty slot (a fresh file's) is no sample. Times need not grow from record
    // to record: the clock may have gone back between two of them.
    if (count >= 2 && newest == 0) {
        // With oldest slot 0 and 5 records, an empty fifth leaves 4, and the next write position
        // computed below is that empty slot 4.
        --count;
    }
    std::uint32_t capacity = ring.Capacity();
    // The first argument is the slot after the newest record: with 10 slots, oldest 7 and count 5
    // it is 12 % 10 = 2.
    ring.Indices().Replace((contents->oldestSlot + count) % capacity, contents->oldestSlot, count);
    // The trend's first frame over the loaded history then reads summaries, not the samples.
    ring.RebuildSummaries();
    return true;
}

// Salvages what it can from the file Verify set aside and returns the number of records kept.
// Unlike ReadLocked it accepts a file cut short and passes over single bad records. The survivors
// are packed from slot 0 on, not put back into their old slots. The damaged file itself is not
// changed.
std::uint32_t TdbFile::RecoverInto(GraphRing& ring)
{
    std::unique_lock lock(m_Mutex, LockWait);
    if (!lock.owns_lock() || ring.Capacity() != m_Capacity || m_Capacity == 0) {
        return 0;
    }
    Fd fd(OpenRegular(DamagedPath(), O_RDONLY));
    struct stat info
    {
    };
    std::uint8_t header[HeaderFixed];
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 ||
        !ReadAt(fd.Get(), header, sizeof header, 0) || std::memcmp(header, Magic, 4) != 0 ||
        header[6] != m_TagIds.size()) {
        return 0;
    }
    const std::uint64_t headerLength = HeaderLength();
    const std::uint64_t recordLength = RecordLength();
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    std::vector<std::uint32_t> ids(m_TagIds.size());
    // A trailing part of a record is allowed here. The size of a cut file no longer tells its
    // capacity, so the checks below rely on m_Capacity instead.
    if (Get<std::uint16_t>(header + 16) != recordLength || fileSize < headerLength ||
        (!ids.empty() && !ReadAt(fd.Get(), ids.data(), 4 * ids.size(), HeaderFixed))) {
        return 0;
    }
    std::vector<std::uint32_t> own = m_TagIds;
    std::vector<std::uint32_t> theirs = ids;
    std::sort(own.begin(), own.end());
    std::sort(theirs.begin(), theirs.end());
    const std::uint32_t count = Get<std::uint32_t>(header + 8);
    const std::uint32_t oldestOffset = Get<std::uint32_t>(header + 12);
    if (own != theirs || count > m_Capacity || oldestOffset < headerLength ||
        (oldestOffset - headerLength) % recordLength != 0 ||
        (oldestOffset - headerLength) / recordLength >= m_Capacity) {
        return 0;
    }
    const std::uint64_t oldest = (oldestOffset - headerLength) / recordLength;
    // The slots the file still holds whole; those past a cut are gone.
    const std::uint64_t whole =
        std::min<std::uint64_t>(m_Capacity, (fileSize - headerLength) / recordLength);
    std::vector<GraphTagBuffer*> targets;
    for (std::uint32_t id : ids) {
        targets.push_back(ring.FindTag(id));
    }
    const std::uint64_t latest =
        static_cast<std::uint64_t>(Tiller::Utility::Clock::GetSystemTimeMs()) + LatestAheadMs;
    const std::uint64_t perChunk = std::max<std::uint64_t>(1, (4u << 20) / recordLength);
    std::vector<std::uint8_t> chunk;
    std::uint32_t kept = 0;
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t slot = (oldest + done) % m_Capacity;
        std::uint64_t run = std::min<std::uint64_t>({perChunk, m_Capacity - slot, count - done});
        // A lost stretch is stepped over, not treated as the end, since the order may wrap back to
        // slots that survive. With 10 slots, 6 whole, oldest 4 and count 9, it reads slots 4 and
        // 5, skips 6 to 9 and reads 0 to 2.
        if (slot >= whole) {
            done += run;
            continue;
        }
        run = std::min(run, whole - slot);
        chunk.resize(run * recordLength);
        if (!ReadAt(fd.Get(), chunk.data(), chunk.size(), headerLength + slot * recordLength)) {
            // A read error ends the search, but the records gathered so far are still published.
            break;
        }
        for (std::uint64_t r = 0; r < run; ++r) {
            const std::uint8_t* at = chunk.data() + r * recordLength;
            const auto time = Get<std::uint64_t>(at);
            // An implausible time drops just this record. kept does not move, so the next good one
            // takes its place and no gap forms; an empty slot with time 0 is not counted either.
            if (time < EarliestSampleTime || time > latest) {
                continue;
            }
            ring.Times().Set(kept, time);
            for (std::size_t t = 0; t < targets.size(); ++t) {
                if (targets[t] != nullptr) {
                    float value;
                    std::memcpy(&value, at + RecordFixed + 4 * t, 4);
                    targets[t]->SetAt(kept, value);
                }
            }
            ++kept;
        }
        done += run;
    }
    // With nothing recovered the ring is left untouched. Otherwise the packed records start at
    // slot 0: 3 kept records give next slot 3, oldest 0 and count 3.
    if (kept > 0) {
        ring.Indices().Replace(kept % m_Capacity, 0, kept);
        ring.RebuildSummaries();
    }
    return kept;
}

bool TdbFile::Sync()
{
    std::unique_lock lock(m_Mutex, LockWait);
    if (!lock.owns_lock()) {
        return false;
    }
    // fsync acts on the file, not on one descriptor, so a newly opened one also flushes what
    // Append wrote through its own.
    Fd fd(OpenRegular(m_Path, O_RDWR));
    return fd.Valid() && ::fsync(fd.Get()) == 0;
}

} // namespace Graphs
