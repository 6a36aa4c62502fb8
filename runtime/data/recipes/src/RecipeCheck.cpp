/*
 * Brings one recipe's files into line with the project: delivered files are moved into place, the
 * reference definition is compared with the active one and, where they differ or the data base
 * does not fit, the data base is rewritten. The active definition describes the layout of the
 * existing data base, so Convert reads with it, writes with the reference and replaces it last.
 * Matching changes the old columns in memory so that their tags and ids refer to the new ones.
 * Failures travel up to CheckRecipe, which reports them; m_CheckFailed separates a failed test
 * from one that found nothing to do.
 */
#include <recipes/RecipeDataBase.h>
#include <recipes/RecipeDefinition.h>
#include <recipes/RecipeManager.h>

#include <app/Runtime.h>
#include <services/AtomicFile.h>
#include <services/DiskSpace.h>
#include <services/FileOperations.h>
#include <services/LogSetup.h>
#include <services/PathMapper.h>
#include <services/SystemMessages.h>
#include <services/TextHelpers.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace Text = Tiller::Utility::Text;
namespace FS = Tiller::Utility::FileSystem;

std::u16string LowerUnits(const std::string& text)
{
    // Lowered unit by unit, so the length stays the same and RecipeUpgradeNameMatches can work
    // with positions.
    std::u16string units = RecipeFieldText(text);
    for (char16_t& unit : units) {
        unit = static_cast<char16_t>(Text::ToLowerChar(unit));
    }
    return units;
}

bool SameLowered(const std::string& a, const std::string& b)
{
    return Text::ToLower(a) == Text::ToLower(b);
}

bool InList(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Whether a version-6 type code can hold a version-5 one.
bool TableCompatible(int code6, int code5)
{
    // The two versions number their types differently, so equal codes prove nothing: 3 on the
    // version-5 side fits 4, 5, 19, 52 and 247, while 3 on the version-6 side takes 2 and 51. The
    // order of the arguments matters, and a code in no list fits nothing.
    if (InList(code6, {0, 1, 50})) {
        return InList(code5, {0, 50});
    }
    if (InList(code6, {2, 3, 18, 51, 246})) {
        return InList(code5, {2, 51});
    }
    if (InList(code6, {4, 5, 19, 52, 247})) {
        return InList(code5, {3, 52});
    }
    if (InList(code6, {6, 7, 20, 248})) {
        return InList(code5, {4, 53});
    }
    if (InList(code6, {10, 54, 252})) {
        return code5 == 7;
    }
    if (InList(code6, {11, 253})) {
        return code5 == 54;
    }
    if (InList(code6, {12, 34, 55, 254})) {
        return InList(code5, {5, 6, 10, 12, 13, 14});
    }
    return false;
}

bool Compatible(const RecipeColumn& fresh, const RecipeColumn& old)
{
    // An id tells which numbering a column uses. With an id on just one side, that side's code
    // goes first into TableCompatible, whichever definition it comes from. Two columns without ids
    // need the same old code, and 255 matches nothing, not even itself.
    const bool freshId = fresh.HasId();
    const bool oldId = old.HasId();
    if (!freshId && !oldId) {
        return fresh.oldTypeCode != 255 && fresh.oldTypeCode == old.oldTypeCode;
    }
    if (freshId && !oldId) {
        return TableCompatible(fresh.typeCode, old.oldTypeCode);
    }
    if (!freshId && oldId) {
        return TableCompatible(old.typeCode, fresh.oldTypeCode);
    }
    return fresh.typeCode == old.typeCode;
}

} // namespace

bool RecipeUpgradeNameMatches(const std::string& freshName, const std::string& oldName)
{
    const std::u16string fresh = LowerUnits(freshName);
    if (fresh.size() < 2) {
        return false;
    }
    // The first two units of the new name are left out. "T_Speed" thus matches "Speed" and, with
    // one part in front, "Drive.Speed"; "Line.Drive.Speed" fails because "line.drive" holds a dot.
    const std::u16string rest = fresh.substr(2);
    const std::u16string old = LowerUnits(oldName);
    if (old == rest) {
        return true;
    }
    if (old.size() < rest.size() + 1 || old.compare(old.size() - rest.size(), rest.size(), rest) ||
        old[old.size() - rest.size() - 1] != u'.') {
        return false;
    }
    return old.substr(0, old.size() - rest.size() - 1).find(u'.') == std::u16string::npos;
}

namespace {

void MatchByColumnId(RecipeColumn& old, const std::vector<RecipeColumn>& fresh)
{
    for (const RecipeColumn& column : fresh) {
        if (column.id == old.id) {
            old.tagId = column.tagId;
            return;
        }
    }
    // A tag id of -1 marks an old column without a counterpart.
    old.tagId = -1;
}

void MatchByName(RecipeColumn& old, const std::vector<RecipeColumn>& fresh,
                 const std::vector<RecipeColumn>& olds)
{
    const auto found = std::find_if(fresh.begin(), fresh.end(), [&](const RecipeColumn& c) {
        return SameLowered(c.name, old.name);
    });
    // A new column goes to one old column only: if another already carries its id, this one stays
    // unmatched. Matches made earlier in the same pass count, as they have written their ids into
    // olds. The address test keeps old from being its own rival, so it has to be an element of
    // olds.
    if (found == fresh.end() || !Compatible(*found, old) ||
        std::any_of(olds.begin(), olds.end(),
                    [&](const RecipeColumn& o) { return &o != &old && o.id == found->id; })) {
        old.tagId = -1;
        return;
    }
    old.tagId = found->tagId;
    old.id = found->id;
}

} // namespace

bool RecipeManager::CheckRecipe(const std::string& name)
{
    if (FindDescriptorByName(name) == nullptr) {
        return false;
    }
    // The name is tested before any path is built from it, and the definitions are compared only
    // once the files are in place.
    const bool checked = IsSafeRecipeName(name) ? EnsureDataFiles(name) && CompareAndUpdate(name)
                                                : Fail(FileMissing, name, false);
    if (!checked) {
        ReportError();
    }
    return checked;
}

bool RecipeManager::EnsureDataFiles(const std::string& name)
{
    const auto mapper = Tiller::Utility::PathMapper::Instance();
    const std::string& project = m_Runtime.GetProjectDirectory();
    const std::string deliveredBase = mapper->Resolve(project + "data/" + name + ".tab");
    const std::string deliveredActive = mapper->Resolve(project + "data/" + name + ".act");
    const std::string base = BuildFilePath(DataFile, name);
    const std::string active = BuildFilePath(ActiveFile, name);
    if (base.empty() || active.empty()) {
        return Fail(FileMissing, base.empty() ? deliveredBase : deliveredActive, false);
    }
    // Saves and copies killed before their rename left full-size temporaries beside the files.
    for (const std::string* path : {&base, &active, &deliveredBase, &deliveredActive}) {
        FS::RemoveStaleTemporaries(*path);
    }
    const std::pair<const std::string*, const std::string*> moves[] = {{&deliveredBase, &base},
                                                                       {&deliveredActive, &active}};
    // Both files are looked for before either is moved, so a missing one does not leave the pair
    // half moved. One copy is enough, delivered or already in place.
    for (const auto& [delivered, target] : moves) {
        if (!RecipePathExists(*delivered) && !RecipePathExists(*target)) {
            return Fail(FileMissing, *delivered, false);
        }
    }
    for (const auto& [delivered, target] : moves) {
        // A delivered file replaces the one in place. A simulation copies it and leaves the
        // project's file where it is; otherwise it is removed, but only after its copy succeeded
        // and not when both paths lead to one file, since that would delete the only copy.
        if (!RecipePathExists(*delivered)) {
            continue;
        }
        const bool moved =
            m_Runtime.IsSimulation()
                ? FS::CopyFileCreatingPath(*delivered, *target)
                : (*delivered == *target || FS::IsSameFile(*delivered, *target) ||
                   (FS::CopyFileCreatingPath(*delivered, *target) && FS::RemoveFile(*delivered)));
        if (!moved) {
            return Fail(CopyFailed, *delivered, true, *target);
        }
    }
    return true;
}

bool RecipeManager::CompareAndUpdate(const std::string& name)
{
    RecipeDefinition fresh(m_Values);
    RecipeDefinition old(m_Values);
    const std::string reference = BuildFilePath(DefinitionFile, name);
    const std::string active = BuildFilePath(ActiveFile, name);
    if (!fresh.Load(reference, RecipeDefinition::Reference)) {
        return Fail(LoadDescriptionFailed, reference, false);
    }
    if (!old.Load(active, RecipeDefinition::Active)) {
        return Fail(LoadDescriptionFailed, active, false);
    }
    bool changed = false;
    std::vector<RecipeColumn>& olds = old.Columns();
    const std::vector<RecipeColumn>& news = fresh.Columns();
    const std::size_t n = olds.size();
    const std::size_t m = news.size();
    if (fresh.Version() == old.Version()) {
        for (std::size_t i = 0; i < n; ++i) {
            RecipeColumn& o = olds[i];
            // With equal versions the id decides. A column still in its place gets the new tag and
            // forces a conversion only if its type or name differs; one that moved or is gone
            // always does.
            if (i < m && news[i].id == o.id) {
                o.tagId = news[i].tagId;
                if (!Compatible(news[i], o) || !SameLowered(news[i].name, o.name)) {
                    changed = true;
                }
            } else {
                MatchByColumnId(o, news);
                changed = true;
            }
        }
    } else {
        // If the columns agree one by one under the upgrade's naming rule, the old ones take over
        // tag, id and name and no conversion is forced. A single misfit ends this, and each column
        // is then matched alone, first by place and name, then by name anywhere.
        bool renamed = n == m;
        for (std::size_t i = 0; renamed && i < n; ++i) {
            renamed = RecipeUpgradeNameMatches(news[i].name, olds[i].name) &&
                      Compatible(news[i], olds[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            RecipeColumn& o = olds[i];
            if (renamed) {
                o.tagId = news[i].tagId;
                o.id = news[i].id;
                o.name = news[i].name;
            } else if (i < m && SameLowered(news[i].name, o.name)) {
                if (Compatible(news[i], o)) {
                    o.tagId = news[i].tagId;
                    o.id = news[i].id;
                } else {
                    o.tagId = -1;
                    changed = true;
                }
            } else {
                MatchByName(o, news, olds);
                changed = true;
            }
        }
    }
    // The loops run over the old columns only, so a column added at the end shows up here, where n
    // and m differ.
    if (fresh.EntryCount() != old.EntryCount() || n != m || fresh.FileSize() != old.FileSize()) {
        changed = true;
    }
    old.BuildFields(false);
    fresh.BuildFields(true);
    const std::string base = BuildFilePath(DataFile, name);
    // DataBaseNeedsConversion returns false both for a fitting data base and for a failed test, so
    // the flag is cleared first and read afterwards.
    m_CheckFailed = false;
    if (changed || DataBaseNeedsConversion(base, fresh)) {
        return Convert(name, fresh, old);
    }
    // A data base that exists but cannot be read is no success.
    if (m_CheckFailed) {
        return false;
    }
    // A new version whose layout still fits needs just the new active definition; the data base
    // stays as it is.
    return fresh.Version() == old.Version() || CopyDefinitionToActive(name);
}

bool RecipeManager::DataBaseNeedsConversion(const std::string& path, RecipeDefinition& definition)
{
    // A data base just created counts as needing conversion too, so Convert still runs and ends by
    // bringing the active definition up to date.
    if (!RecipePathExists(path)) {
        if (definition.CreateDataBase(path)) {
            return true;
        }
        m_CheckFailed = true;
        return Fail(CreateDataBaseFailed, path, true);
    }
    RecipeDataBase file;
    if (!file.OpenFile(path)) {
        m_CheckFailed = true;
        return Fail(CreateDataBaseFailed, path, true);
    }
    if (!file.HasMark() || file.ContentSize() != definition.ExpectedSize()) {
        return true;
    }
    const std::int32_t header = definition.HeaderLength() - 2;
    const std::int32_t data = definition.DataLength() - 2;
    std::u16string line;
    for (std::int32_t i = 0; i <= definition.EntryCount(); ++i) {
        if (!file.ReadLine(line) ||
            static_cast<std::int32_t>(line.size()) != (i == 0 ? header : data) ||
            !definition.CheckLineLayout(i, line)) {
            return true;
        }
    }
    return false;
}

bool RecipeManager::Convert(const std::string& name, RecipeDefinition& fresh, RecipeDefinition& old)
{
    const std::string work = BuildFilePath(ConversionFile, name);
    const std::string base = BuildFilePath(DataFile, name);
    std::ofstream out;
    std::error_code code;
    const std::string folder = std::filesystem::path(work).parent_path().string();
    if (!work.empty() && (folder.empty() || FS::CreateDirectories(folder))) {
        out.open(work, std::ios::binary | std::ios::trunc);
    }
    // The UTF-16 little-endian byte order mark is not part of ExpectedSize, which is why the final
    // size test takes 2 off.
    if (!out.is_open() || !out.write("\xFF\xFE", 2)) {
        out.close();
        FS::RemoveFile(work);
        return Fail(CreateDataBaseFailed, work, true);
    }
    // A conversion that fails leaves no work file: it would stay as large as the data base at
    // every start that fails again.
    const auto failWith = [&](int code, const std::string& path) {
        out.close();
        FS::RemoveFile(work);
        return Fail(code, path, true);
    };
    RecipeDataBase in;
    if (!in.Open(base)) {
        return failWith(ReadDataBaseFailed, base);
    }
    const std::uint64_t needed = fresh.ExpectedSize();
    const std::uint64_t free = FS::GetFreeSpace(folder.empty() ? "." : folder);
    if (free < needed) {
        return failWith(DiskSpaceLow, std::to_string(free / 1024));
    }
    const auto put = [&out](const std::u16string& line) {
        const std::string bytes = RecipeUnitBytes(line);
        return static_cast<bool>(
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    };
    if (!put(fresh.HeaderLine())) {
        return failWith(WriteDataBaseFailed, work);
    }
    std::u16string skipped;
    if (!in.ReadLine(skipped)) {
        return failWith(ReadDataBaseFailed, base);
    }
    // Where the data base ends early (cut by a power loss or a full disk) its whole lines are
    // kept and the entries after them get their initial values, as new entries do: the panel
    // starts, and the operator is told which file lost entries.
    std::int32_t cutAt = -1;
    const std::int32_t count = fresh.EntryCount();
    int shown = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Both definitions are reused for all entries, so each is reset first; otherwise a field
        // missing from a line would keep the value of the entry before. Entries past the old count
        // stay at these defaults: going from 10 to 12 entries, the last two do.
        fresh.SetEntryName("");
        fresh.SetProtected(false);
        fresh.ResetAllToDefaults();
        std::u16string line;
        bool read = false;
        if (i < old.EntryCount() && cutAt < 0) {
            if (in.ReadLine(line)) {
                read = true;
                // The file ends inside this line: the fields before the cut are taken, and
                // the entry is the first that is not whole.
                if (in.AtEnd() && static_cast<std::int32_t>(line.size()) < old.DataLength() - 2) {
                    cutAt = i;
                }
            } else if (!in.AtEnd()) {
                return failWith(ReadDataBaseFailed, base);
            } else {
                cutAt = i;
            }
        }
        if (read) {
            // A damaged line keeps the fields before the damage; the others get their
            // defaults, and the conversion goes on instead of refusing every later start.
            old.SetEntryName("");
            old.SetProtected(false);
            old.ResetAllToDefaults();
            old.ParseLine(line, RecipeDefinition::AllFields);
            fresh.CopyFrom(old, i == 0);
        }
        if (!put(fresh.EntryLine())) {
            return failWith(WriteDataBaseFailed, work);
        }
        // Multiplied in 64 bits, as a large entry number times 100 could overflow 32. The status
        // is set only when the whole percent changes; 3 of 8 gives 37.
        const int percent = static_cast<int>((static_cast<std::int64_t>(i) + 1) * 100 / count);
        if (percent != shown) {
            shown = percent;
            m_Services->SetSplashStatus("Converting Recipes ( " + std::to_string(percent) + "% )");
        }
    }
    m_Services->SetSplashStatus("Converting Recipes done");
    // Flushed before the stream state is read, so that a write failing late, for example on a full
    // disk, is still noticed.
    out.flush();
    const bool written = static_cast<bool>(out);
    out.close();
    in.Close();
    const std::int64_t size = FS::FileSize(work);
    if (!written || size < 2 || static_cast<std::uint64_t>(size - 2) != needed) {
        FS::RemoveFile(work);
        return Fail(ConversionFailed, name, true);
    }
    // The data base is replaced only now that the work file is complete and has the expected size;
    // a failure before this point leaves it and the active definition as they were.
    if (!FS::CopyFileCreatingPath(work, base)) {
        FS::RemoveFile(work);
        return Fail(CopyFailed, work, true, base);
    }
    FS::RemoveFile(work);
    if (cutAt >= 0) {
        HALYARD_LOG(kc::Logger::Log::Warning, "Recipe")
            << "the data base " << base << " ended after " << cutAt << " of " << old.EntryCount()
            << " entries: the whole ones are kept, the others hold "
            << "their initial values" << std::endl;
        SystemMessage::PostError("Error read Recipe data base (" + base + ")!",
                                 SystemMessage::Action::Continue);
    }
    FS::CreateEmptyFile(MarkerFilePath(name));
    return CopyDefinitionToActive(name);
}

// Both callers do this only once the data base fits the reference, as the next check takes the
// active definition for its layout.
bool RecipeManager::CopyDefinitionToActive(const std::string& name)
{
    const std::string reference = BuildFilePath(DefinitionFile, name);
    const std::string active = BuildFilePath(ActiveFile, name);
    if (!FS::CopyFileCreatingPath(reference, active)) {
        return Fail(CopyFailed, reference, true, active);
    }
    return true;
}
