/*
 * Turns a tag tree into flat records in three passes: Build copies the tree and sums sizes from
 * the leaves up, Assign places children from the root down, and Flatten collects the leaves.
 * Placement needs the finished sizes, and the records copy addresses that must be final. Only the
 * root's parsed address counts, since those of the children are overwritten.
 */
#include "TagTree.h"

#include <core/tag/RegistrationBlocks.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

namespace kc::Driver::Modbus {

namespace {

using Kind = kc::Core::AddressedTag::Kind;
using ValueList = Scheduler::ValueList;

constexpr int StringTypeCode = 13;

struct Node
{
    Kind kind = Kind::Simple;
    AddressAdapter address;
    std::shared_ptr<ValueList> values;
    uint32_t ioMode = 0;
    uint16_t cycleRate = 0;
    std::vector<Node> children;
    int64_t size = 0;
    bool startsWithText = false;
};

Node Build(const kc::Core::AddressedTag& tag)
{
    Node node;
    node.kind = tag.GetKind();
    node.address = AddressAdapter(TagAddress::Parse(tag.GetAddress()));
    if (node.kind == Kind::Simple) {
        node.values = std::make_shared<ValueList>(tag.GetData());
        node.ioMode = tag.GetIOMode();
        node.cycleRate = tag.GetCycleRate();
        node.size = node.values->GetSize();
        node.startsWithText =
            tag.GetData() != nullptr && tag.GetData()->GetType() == StringTypeCode;
        return node;
    }
    // The size is the plain sum of the parts, without alignment gaps. The text flag comes from the
    // first part, and so from the first leaf below it.
    for (const auto& part : tag.GetParts()) {
        node.children.push_back(Build(part));
        node.size += node.children.back().size;
    }
    if (!node.children.empty()) {
        node.cycleRate = node.children.front().cycleRate;
        node.startsWithText = node.children.front().startsWithText;
    }
    return node;
}

// Clips to the 32-bit range instead of wrapping; a clipped position is still outside the limits of
// SetBitPosition and is refused there.
int64_t Saturate(int64_t value)
{
    return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
}

void Assign(Node& node, kc::Core::Alignment::Size alignment)
{
    if (node.children.empty()) {
        return;
    }
    const int64_t start = kc::Core::Blocks::BitPosition(node.address);
    node.children.front().address = node.address;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        Node& child = node.children[i];
        if (i > 0) {
            const Node& previous = node.children[i - 1];
            // Copying the predecessor's address keeps its memory type and unit. After a
            // predecessor of size zero the child stays at that same position.
            child.address = previous.address;
            if (previous.size != 0) {
                const int64_t end = Saturate(
                    int64_t{kc::Core::Blocks::BitPosition(previous.address)} + previous.size);
                int64_t position = end;
                if (node.kind == Kind::Structure && !child.startsWithText) {
                    // Alignment counts from the structure's start, not from the memory area's.
                    // With 16-bit alignment, a 32-bit member after 8 bits gets m = 16 and (8 + 15)
                    // & -16 = 16, so it starts 16 bits in. A member of size zero gives m = 0 and
                    // takes the end as it is.
                    const int64_t gap = Saturate(end - start);
                    const int64_t bits = int64_t{kc::Core::Alignment::GetInByte(alignment)} * 8;
                    const int64_t m = std::min(bits, child.size);
                    position = m > 0 ? Saturate(start + ((gap + m - 1) & -m)) : end;
                }
                SetBitPosition(child.address, position);
            }
        }
        Assign(child, alignment);
    }
}

void Flatten(const Node& node, std::vector<TagRecord>& out)
{
    if (node.kind == Kind::Simple) {
        out.emplace_back(node.cycleRate, node.ioMode,
                         std::make_shared<const AddressAdapter>(node.address), node.values);
        return;
    }
    for (const auto& child : node.children) {
        Flatten(child, out);
    }
}

} // namespace

void SetBitPosition(AddressAdapter& address, int64_t position)
{
    if (position < 0) {
        throw std::range_error("bad numeric conversion: negative overflow");
    }
    // A bit area keeps the bit number in WordIdx; registers split it, so 65536 words of 16 bits
    // end at 0xFFFFF and position 37 becomes word 2, bit 5. Both refusals come before the address
    // is changed.
    const int64_t limit = address.IsBitArea() ? 0xFFFF : 0xFFFFF;
    if (position > limit) {
        throw std::range_error("bad numeric conversion: positive overflow");
    }
    if (address.IsBitArea()) {
        address.Get().WordIdx = static_cast<uint16_t>(position);
        address.Get().BitIdx = 0;
    } else {
        address.Get().WordIdx = static_cast<uint16_t>(position / 16);
        address.Get().BitIdx = static_cast<uint16_t>(position % 16);
    }
}

std::vector<TagRecord> BuildLeafRecords(const kc::Core::AddressedTag& tag,
                                        kc::Core::Alignment::Size alignment)
{
    Node root = Build(tag);
    Assign(root, alignment);
    std::vector<TagRecord> records;
    Flatten(root, records);
    return records;
}

} // namespace kc::Driver::Modbus
