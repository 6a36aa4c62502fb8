/*
 * Registers the tags of a plan with the communications and records, for each tag, a mask of those
 * that accepted it. RegisterAll first finds out which communications exist, then registers simple
 * tags, arrays and structures, tells the communications that registration is finished and logs the
 * tags nobody serves. For a structure, a StructureBuilder turns the flat member list into a tree
 * by means of a stack of open levels. The order of the masks is a contract with the start-up read,
 * which matches them to the plan by position alone.
 */
#include <plc/CommunicationTable.h>
#include <plc/CommunicationsCreator.h>
#include <plc/TagRegistration.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <core/tag/Tag.h>

#include <exception>
#include <stdexcept>
#include <utility>

namespace Plc {

namespace {

using Kind = kc::Core::AddressedTag::Kind;

// Builds the tree of one structure on one communication from its flat member list. Every open
// level collects its parts; closing a level turns it into a part of the level below. Only the
// innermost level receives parts, so the order of the parts is the order of the members.
class StructureBuilder
{
public:
    StructureBuilder(const TagAddressBuilder& addresses, std::uint8_t i, std::uint32_t ioMode,
                     std::uint16_t cycleRate, kc::Core::TagAddressBag rootAddress)
        : m_Addresses(addresses), m_I(i), m_IOMode(ioMode), m_CycleRate(cycleRate)
    {
        // The root is level 0 and carries the address of the tag itself. Members at level 1 become
        // its direct parts.
        m_Levels.push_back({Kind::Structure, 0, std::move(rootAddress), {}});
    }

    // False when an address could not be made: the structure is not registered then.
    bool Add(const PlanRecord& member)
    {
        const ElementDescription& element = member.element;
        if (ContinueArray(element)) {
            return AddElement(member);
        }
        bool opened = true;
        if (!CheckLevel(member, opened)) {
            return opened;
        }
        // The first indexed member opens an array level and is then added to it like any element.
        // Members a, b[0], b[1], c at level 1 give the root three parts: a, an array with two
        // elements, and c, which closes the array.
        if (element.ArrayIndex() != TagAddressBuilder::NoArrayIndex &&
            !OpenArray(element.NameId(m_I), element.ArrayIndex(), element.Level())) {
            return false;
        }
        return AddElement(member);
    }

    kc::Core::AddressedTag Finish()
    {
        // Closed from the innermost level outwards, so that each part reaches its parent before
        // the parent is closed. The root is moved out, so Finish can be called only once.
        while (m_Levels.size() > 1) {
            Close(1);
        }
        Level& root = m_Levels.front();
        return kc::Core::AddressedTag(Kind::Structure, std::move(root.address),
                                      std::move(root.parts));
    }

private:
    struct Level
    {
        Kind kind;
        std::uint8_t number;
        kc::Core::TagAddressBag address;
        std::vector<kc::Core::AddressedTag> parts;
    };

    bool ContinueArray(const ElementDescription& element)
    {
        const Level& top = m_Levels.back();
        if (top.kind != Kind::Array) {
            return false;
        }
        // A member without index, the start of another array or a change of level ends this array.
        // Closing it here means that CheckLevel sees only structures on the stack, where the
        // number of a level equals its position.
        if (element.ArrayIndex() == TagAddressBuilder::NoArrayIndex || element.StartsArray() ||
            top.number != element.Level()) {
            Close(1);
            return false;
        }
        return true;
    }

    // True when the member is a leaf at a level that fits; false when it opened sub-structures
    // (opened tells whether that worked).
    bool CheckLevel(const PlanRecord& member, bool& opened)
    {
        const ElementDescription& element = member.element;
        const std::uint8_t level = element.Level();
        const std::uint8_t top = m_Levels.back().number;
        // The name on the reference communication decides, not the one on m_I, so the tree has the
        // same shape on each communication when the structure has a reference.
        if (element.NameId(ReferenceCommunication(member)) == NoIndex) {
            if (top >= level) {
                // Example with levels 0, 1 and 2 open: a sub-structure beginning at level 1 closes
                // 2 - 1 + 1 = 2 levels, back to the root, and opens a new level 1. With only the
                // root open, a beginning at level 2 opens levels 1 and 2.
                Close(top - level + 1);
                opened = OpenStructures(m_Levels.back().number, 1);
            } else {
                opened = OpenStructures(top, level - top);
            }
            return false;
        }
        // A leaf at level n belongs to the structure at level n - 1, which must be open. With
        // level 1 on top, a leaf at 2 is added there, a leaf at 1 closes it first, and a leaf at 3
        // is an error.
        if (level > top + 1) {
            throw std::logic_error(TagRegistrar::LevelError);
        }
        if (level <= top) {
            Close(top - level + 1);
        }
        return true;
    }

    // A structure without any active address has no reference communication; its names on the
    // communication being registered decide then.
    std::uint8_t ReferenceCommunication(const PlanRecord& member) const
    {
        return member.firstCommunication < MaxCommunications ? member.firstCommunication : m_I;
    }

    bool OpenStructures(std::uint8_t base, int count)
    {
        for (int k = 1; k <= count; ++k) {
            // Sub-structures have no address of their own in the plan, so an empty one stands in
            // for it.
            TagAddressBuilder::Address address = m_Addresses.MakeEmptyAddress(m_I);
            if (!address) {
                return false;
            }
            m_Levels.push_back(
                {Kind::Structure, static_cast<std::uint8_t>(base + k), std::move(*address), {}});
        }
        return true;
    }

    bool OpenArray(std::uint32_t nameId, std::int32_t index, std::uint8_t level)
    {
        TagAddressBuilder::Address address = m_Addresses.MakeNamedAddress(m_I, nameId, index);
        if (!address) {
            return false;
        }
        // An array level has the level of its elements.
        m_Levels.push_back({Kind::Array, level, std::move(*address), {}});
        return true;
    }

    bool AddElement(const PlanRecord& member)
    {
        const ElementDescription& element = member.element;
        TagAddressBuilder::Address address =
            m_Addresses.MakeNamedAddress(m_I, element.NameId(m_I), element.ArrayIndex());
        if (!address) {
            return false;
        }
        // Each leaf gets the I/O mode and cycle of the whole structure, since the builder is given
        // only one of each.
        m_Levels.back().parts.emplace_back(std::move(*address), member.GetData(), m_IOMode,
                                           m_CycleRate);
        return true;
    }

    // The root never closes: a member that would need it to is inconsistent.
    void Close(int count)
    {
        if (count < 0 || static_cast<std::size_t>(count) >= m_Levels.size()) {
            throw std::logic_error(TagRegistrar::LevelError);
        }
        for (int k = 0; k < count; ++k) {
            // Moved out before pop_back destroys it; what is then on top is its parent.
            Level closed = std::move(m_Levels.back());
            m_Levels.pop_back();
            m_Levels.back().parts.emplace_back(closed.kind, std::move(closed.address),
                                               std::move(closed.parts));
        }
    }

    const TagAddressBuilder& m_Addresses;
    std::uint8_t m_I;
    std::uint32_t m_IOMode;
    std::uint16_t m_CycleRate;
    std::vector<Level> m_Levels;
};

} // namespace

TagRegistrar::TagRegistrar(const CommunicationTable& table) : m_Table(table), m_Addresses(table) {}

void TagRegistrar::RegisterAll(const TagRegistrationPlan& plan, std::vector<std::uint8_t>& masks)
{
    // Must run first: it fills m_Created, and RegisterTag refuses any index that is not marked
    // there.
    ReportUncreatedCommunications();
    for (const std::uint32_t row : plan.MissingRows()) {
        NoteDropped("its tag row does not exist (the project has " +
                        std::to_string(m_Table.GetTagRowCount()) + " tag rows)",
                    "row " + std::to_string(row));
    }
    // Masks are appended to what the caller passes in. StartupCollector compares their number with
    // TagCount, so the vector should arrive empty. Missing rows are only noted and get no mask.
    masks.reserve(masks.size() + plan.TagCount());
    RegisterSimpleTags(plan.Simple(), masks);
    RegisterArrayTags(plan.Arrays(), masks);
    RegisterStructureTags(plan.Structures(), masks);
    FinishRegistration();
    ReportDropped();
}

void TagRegistrar::NoteUnregistered(std::uint32_t row, std::uint8_t mask)
{
    // One accepting communication is enough for a tag to count as served, so only a mask of 0 is
    // looked into.
    if (mask != 0 || !m_Table.IsValidTag(row)) {
        return;
    }
    const TagRow& tagRow = m_Table.GetTagRow(row);
    const std::string& name = m_Table.GetProjectString(tagRow.NameId());
    const std::string tag = name.empty() ? "row " + std::to_string(row) : "'" + name + "'";
    bool addressed = false;
    // Goes on past the communications that exist, to find addresses on one the project does not
    // have. A tag can be noted under several causes, since each slot is judged separately.
    for (std::uint8_t i = 0; i < MaxCommunications; ++i) {
        const std::uint32_t index = tagRow.AddressIndex(i);
        if (index == NoIndex) {
            continue;
        }
        addressed = true;
        if (i >= m_Table.GetNumCommunications()) {
            NoteDropped("its communication " + std::to_string(i) +
                            " does not exist (the project has " +
                            std::to_string(m_Table.GetNumCommunications()) + " communications)",
                        tag);
        } else if (!m_Table.IsValidAddress(index)) {
            NoteDropped("its address record does not exist (the project has " +
                            std::to_string(m_Table.GetAddressCount()) + " address records)",
                        tag);
        }
        // Otherwise the communication was not created or refused the tag: said already.
    }
    if (!addressed) {
        NoteDropped("it has an address on no communication", tag);
    }
}

void TagRegistrar::NoteDropped(const std::string& cause, const std::string& tag)
{
    Dropped& dropped = m_Dropped[cause];
    // The count goes on when no more names are kept, so that ReportDropped can state the full
    // number without a list that grows with the project.
    if (dropped.count++ < NamedDrops) {
        dropped.first.push_back(tag);
    }
}

void TagRegistrar::ReportDropped()
{
    for (const auto& [cause, dropped] : m_Dropped) {
        std::string names;
        for (const std::string& tag : dropped.first) {
            names += (names.empty() ? "" : ", ") + tag;
        }
        // With five tags and two names kept the list reads "'A', 'B' and 3 more".
        if (dropped.count > dropped.first.size()) {
            names += " and " + std::to_string(dropped.count - dropped.first.size()) + " more";
        }
        HALYARD_LOG(kc::Logger::Log::Warning, "PLC")
            << dropped.count << (dropped.count == 1 ? " tag is" : " tags are")
            << " served by no communication, because " << cause << ": " << names << std::endl;
    }
    m_Dropped.clear();
}

void TagRegistrar::RegisterSimpleTags(const TagRegistrationPlan::SimpleMap& map,
                                      std::vector<std::uint8_t>& masks)
{
    for (const auto& [row, record] : map) {
        masks.push_back(RegisterSimpleTagOnAll(record));
        NoteUnregistered(row, masks.back());
    }
}

void TagRegistrar::RegisterArrayTags(const TagRegistrationPlan::ArrayMap& map,
                                     std::vector<std::uint8_t>& masks)
{
    for (const auto& [row, entry] : map) {
        masks.push_back(RegisterArrayTagOnAll(entry));
        NoteUnregistered(row, masks.back());
    }
}

void TagRegistrar::RegisterStructureTags(const TagRegistrationPlan::StructureMap& map,
                                         std::vector<std::uint8_t>& masks)
{
    for (const auto& [row, entry] : map) {
        masks.push_back(RegisterStructureTagOnAll(entry));
        NoteUnregistered(row, masks.back());
    }
}

namespace {

// Every communication is tried, whatever the earlier ones answered.
template <class Register> std::uint8_t MaskOf(std::uint8_t count, Register registerOn)
{
    // Bit i stands for communication i: accepted by 0 and 2, refused by 1, gives 1 + 4 = 5.
    std::uint8_t mask = 0;
    for (std::uint8_t i = 0; i < count && i < MaxCommunications; ++i) {
        if (registerOn(i)) {
            mask |= static_cast<std::uint8_t>(1u << i);
        }
    }
    return mask;
}

} // namespace

std::uint8_t TagRegistrar::RegisterSimpleTagOnAll(const PlanRecord& record)
{
    return MaskOf(m_Table.GetNumCommunications(),
                  [&](std::uint8_t i) { return RegisterSimpleTag(record, i); });
}

std::uint8_t TagRegistrar::RegisterArrayTagOnAll(const ArrayPlanEntry& entry)
{
    return MaskOf(m_Table.GetNumCommunications(),
                  [&](std::uint8_t i) { return RegisterArrayTag(entry, i); });
}

std::uint8_t TagRegistrar::RegisterStructureTagOnAll(const StructurePlanEntry& entry)
{
    return MaskOf(m_Table.GetNumCommunications(),
                  [&](std::uint8_t i) { return RegisterStructureTag(entry, i); });
}

bool TagRegistrar::RegisterSimpleTag(const PlanRecord& record, std::uint8_t i)
{
    const std::uint32_t row = record.registration.row;
    TagAddressBuilder::Address address = FindTagAddress(row, i);
    if (!address) {
        return false;
    }
    const kc::Core::AddressedTag tag(
        *address, record.GetData(), m_Table.GetRegistrationFlags(row, i), m_Table.GetCycle(row, i));
    return RegisterTag(tag, i);
}

bool TagRegistrar::RegisterArrayTag(const ArrayPlanEntry& entry, std::uint8_t i)
{
    // An empty array counts as registered, so it gets its bit and NoteUnregistered does not list
    // it as dropped.
    if (entry.records.empty()) {
        return true;
    }
    // Turned down before any address is made: a mask of 4 lets only communication 2 through.
    if ((entry.communicationMask & (1u << i)) == 0) {
        return false;
    }
    TagAddressBuilder::Address address = FindTagAddress(entry.row, i);
    if (!address) {
        return false;
    }
    // Every element carries the same empty address: its place in the list is its index.
    const TagAddressBuilder::Address elementAddress = m_Addresses.MakeEmptyAddress(i);
    if (!elementAddress) {
        return false;
    }
    const std::uint32_t ioMode = m_Table.GetRegistrationFlags(entry.row, i);
    const std::uint16_t cycleRate = m_Table.GetCycle(entry.row, i);
    std::vector<kc::Core::AddressedTag> elements;
    elements.reserve(entry.records.size());
    for (const PlanRecord& record : entry.records) {
        elements.emplace_back(*elementAddress, record.GetData(), ioMode, cycleRate);
    }
    return RegisterTag(kc::Core::AddressedTag(Kind::Array, *address, std::move(elements)), i);
}

bool TagRegistrar::RegisterStructureTag(const StructurePlanEntry& entry, std::uint8_t i)
{
    if (entry.records.empty()) {
        return true;
    }
    TagAddressBuilder::Address address = FindTagAddress(entry.row, i);
    if (!address) {
        return false;
    }
    StructureBuilder builder(m_Addresses, i, m_Table.GetRegistrationFlags(entry.row, i),
                             m_Table.GetCycle(entry.row, i), *address);
    // A missing address drops the structure on this communication only. Inconsistent levels are
    // different: the logic_error from the builder is not caught in this class and ends the whole
    // registration.
    for (const PlanRecord& member : entry.records) {
        if (!builder.Add(member)) {
            return false;
        }
    }
    return RegisterTag(builder.Finish(), i);
}

TagAddressBuilder::Address TagRegistrar::FindTagAddress(std::uint32_t row, std::uint8_t i)
{
    const AddressRecord* record = m_Table.FindAddress(row, i);
    if (record == nullptr) {
        return nullptr;
    }
    // One address that cannot be made costs only this tag on this communication: the error is
    // reported and null returned, and the caller goes on. A tag without an address here, or a
    // communication without a creator, also gives null but without a message.
    try {
        return m_Addresses.MakeAddress(*record, i);
    } catch (const std::exception& error) {
        const std::string& name = m_Table.GetProjectString(m_Table.GetTagRow(row).NameId());
        ReportCommunicationError(i, "Tag address of '" + name + "' could not be made",
                                 std::string(error.what()));
    }
    return nullptr;
}

bool TagRegistrar::RegisterTag(const kc::Core::AddressedTag& tag, std::uint8_t i)
{
    // Silent, because ReportUncreatedCommunications has already named these communications once; a
    // message for each tag would bury it. A refusal by an existing communication is posted each
    // time.
    if (i >= m_Created.size() || !m_Created[i]) {
        return false;
    }
    if (m_Table.GetCommunication(i).RegisterTag(tag)) {
        return true;
    }
    SystemMessage::PostError(RejectedText);
    return false;
}

void TagRegistrar::ReportUncreatedCommunications()
{
    const std::uint8_t count = m_Table.GetNumCommunications();
    m_Created.assign(count, false);
    std::vector<std::uint8_t> missing;
    for (std::uint8_t i = 0; i < count; ++i) {
        // A proxy converts to false when no communication stands behind it.
        m_Created[i] = static_cast<bool>(m_Table.GetCommunication(i));
        if (!m_Created[i]) {
            missing.push_back(i);
        }
    }
    if (!missing.empty()) {
        SystemMessage::PostError("No tags for the communication(s) " +
                                 FormatCommunicationList(missing) +
                                 " are registered, because the communications were not created");
    }
}

void TagRegistrar::FinishRegistration()
{
    for (std::uint8_t i = 0; i < m_Table.GetNumCommunications(); ++i) {
        m_Table.GetCommunication(i).RegistrationFinished();
    }
}

std::string TagRegistrar::FormatCommunicationList(const std::vector<std::uint8_t>& indices)
{
    std::string text;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (k > 0) {
            // The last separator is a word: {2} gives "2", {0, 2} gives "0 and 2" and {0, 1, 3}
            // gives "0, 1 and 3".
            text += k + 1 == indices.size() ? " and " : ", ";
        }
        text += std::to_string(indices[k]);
    }
    return text;
}

} // namespace Plc
