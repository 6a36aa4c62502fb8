/*
 * Decodes the packed bytes of a graph's configuration into axis settings and curve descriptions.
 * Fields sit at fixed offsets in little-endian order, and flag bits say whether a limit or step is
 * a tag id, a single or an integer. The two axis readers share the helpers for limits, steps,
 * option words and label formats, and differ in their offsets and in what the graph variant
 * allows. Limits that name a missing tag are reported through a callback and replaced by 0, so
 * reading goes on.
 */
#include <trend/GraphItemRecord.h>

#include <bit>

namespace Graphs {

namespace {

// Builds the number byte by byte, lowest first: 10 27 00 00 gives 0x2710, which is 10000. Bytes
// past the end count as zero, so a short curve record still parses.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (offset + i < bytes.size()) {
            value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
        }
    }
    return value;
}

// A limit from its kind bits: tag id, single or signed 32-bit integer.
ConstDynamicNumber Limit(const GraphItemRecord& record, std::size_t offset, bool isTag,
                         bool isFloat, const AxisSettingsInputs& inputs)
{
    const std::uint32_t source = record.U32(offset);
    if (isTag) {
        // Looked up here first so that a missing tag, or an empty lookup function, is reported and
        // becomes a constant 0 without an exception.
        Tag::Value* tag = inputs.tags ? inputs.tags(source) : nullptr;
        if (tag == nullptr) {
            if (inputs.missingTag) {
                inputs.missingTag("Graph axis limit tag not found: " + std::to_string(source));
            }
            return ConstantLimit(0);
        }
    }
    // Building the number can still throw; that ends in the same report and the same constant 0 as
    // a missing tag.
    try {
        return ConstDynamicNumber(inputs.tags, source, isTag, isFloat);
    } catch (const std::exception&) {
        if (inputs.missingTag) {
            inputs.missingTag("Graph axis limit tag not found: " + std::to_string(source));
        }
        return ConstantLimit(0);
    }
}

double Step(const GraphItemRecord& record, std::size_t offset, bool isFloat)
{
    // The same four bytes are either the bit pattern of a single or an unsigned integer:
    // 0x41200000 is 10.0 as a single but 1092616192 as an integer.
    return isFloat ? static_cast<double>(std::bit_cast<float>(record.U32(offset)))
                   : static_cast<double>(record.U32(offset));
}

// The flags that the option word gives every axis alike.
void ApplyOptionWord(AxisSettings& s, std::uint16_t word, const GraphItemRecord& record,
                     std::size_t stepOffset)
{
    s.axisLine = (word & 0x0001) != 0;
    s.ticks = (word & 0x0002) != 0;
    s.fixedStepOn = (word & 0x0004) != 0;
    // Without the flag the step bytes are not read and fixedStep keeps the value it had.
    if (s.fixedStepOn) {
        s.fixedStep = Step(record, stepOffset, (word & 0x0008) != 0);
    }
    s.mirrored = (word & 0x0010) != 0;
    s.labels = (word & 0x0020) != 0;
    s.labelsInside = (word & 0x0040) != 0;
}

void ApplyFormat(AxisSettings& s, const GraphItemRecord& record, std::size_t offset,
                 const AxisSettingsInputs& inputs)
{
    if (inputs.formats) {
        inputs.formats(record.Data(offset), s.labelFont, s.labelColour);
    }
}

} // namespace

GraphItemRecord::GraphItemRecord(const std::vector<std::uint8_t>& bytes) : m_Bytes(bytes)
{
    // Padding with zeros to Size lets the readers use their fixed offsets on a short record; a
    // longer one is cut.
    m_Bytes.resize(Size, 0);
}

std::uint16_t GraphItemRecord::U16(std::size_t offset) const
{
    // The shift binds tighter than the OR, so bytes 34 12 give 0x1234. There is no bounds check:
    // offset + 1 must lie below Size.
    return static_cast<std::uint16_t>(m_Bytes[offset] | m_Bytes[offset + 1] << 8);
}

std::uint32_t GraphItemRecord::U32(std::size_t offset) const
{
    return Read32(m_Bytes, offset);
}

GraphVariant GraphItemRecord::Variant() const
{
    // XY is tested first and wins whatever the source kind says.
    if (IsXY()) {
        return GraphVariant::XY;
    }
    return SourceKind() >= 2 ? GraphVariant::Text : GraphVariant::Time;
}

AxisSettings ReadValueAxisSettings(const GraphItemRecord& record, AxisSide side,
                                   const AxisSettingsInputs& inputs)
{
    const bool right = side == AxisSide::Right;
    AxisSettings s;
    s.side = side;
    s.timeAxis = inputs.timeAxis;
    s.wholeUnits = inputs.wholeUnits;
    const std::uint16_t word = record.U16(right ? 64 : 62);
    // Two bits per limit: 0x01 and 0x02 mark the lower one as tag and as single, 0x04 and 0x08 the
    // upper. A byte of 0x09 means a lower limit from a tag and a constant upper limit stored as a
    // single.
    const std::uint8_t kinds = record.U8(right ? 34 : 33);
    s.lower = Limit(record, right ? 52 : 44, (kinds & 0x01) != 0, (kinds & 0x02) != 0, inputs);
    s.upper = Limit(record, right ? 56 : 48, (kinds & 0x04) != 0, (kinds & 0x08) != 0, inputs);
    ApplyOptionWord(s, word, record, right ? 76 : 72);
    // This bit works in reverse: a clear 0x0100 turns percent on.
    s.percent = (word & 0x0100) == 0;
    s.autoscale = (word & 0x0080) != 0;
    // The shared option byte belongs to the right axis only when there is no left one.
    const std::uint8_t shared = right && record.HasLeftAxis() ? 0 : record.U8(172);
    // The value axis uses bits 0x02, 0x08 and 0x20 of the shared byte, the X axis 0x01, 0x04 and
    // 0x10. A byte of 0x03 therefore switches on both grids.
    s.grid = (shared & 0x02) != 0;
    s.minorStepOn = (shared & 0x08) != 0;
    if (s.minorStepOn) {
        s.minorStep = Step(record, 180, (shared & 0x20) != 0);
    }
    s.lineColour = record.U32(right ? 160 : 156);
    s.gridColour = record.U32(188);
    s.gridWidth = record.U8(174);
    ApplyFormat(s, record, right ? 128 : 104, inputs);
    // Runs last, when the fields read from the record are in place.
    s.Normalise();
    return s;
}

AxisSettings ReadXAxisSettings(const GraphItemRecord& record, GraphVariant variant,
                               const AxisSettingsInputs& inputs)
{
    AxisSettings s;
    s.side = AxisSide::X;
    s.timeAxis = variant == GraphVariant::Time;
    s.wholeUnits = variant == GraphVariant::Text;
    const std::uint16_t word = record.U16(60);
    ApplyOptionWord(s, word, record, 68);
    // Bit 0x0080 counts for XY graphs only; time and text axes do not autoscale, and they leave
    // the limits below unread.
    s.autoscale = variant == GraphVariant::XY && (word & 0x0080) != 0;
    if (variant == GraphVariant::XY) {
        const std::uint8_t kinds = record.U8(32);
        s.lower = Limit(record, 36, (kinds & 0x01) != 0, (kinds & 0x02) != 0, inputs);
        s.upper = Limit(record, 40, (kinds & 0x04) != 0, (kinds & 0x08) != 0, inputs);
    }
    if (variant == GraphVariant::Time) {
        s.span = record.U32(16);
        if (!inputs.printout) {
            // Stored in percent: 15 becomes 0.15. A printout keeps the default margin.
            s.rightMargin = record.U8(9) / 100.0;
        }
    }
    const std::uint8_t shared = record.U8(172);
    s.grid = (shared & 0x01) != 0;
    s.minorStepOn = (shared & 0x04) != 0;
    if (s.minorStepOn) {
        s.minorStep = Step(record, 176, (shared & 0x10) != 0);
    }
    s.lineColour = record.IndicatorColour();
    s.gridColour = record.U32(184);
    s.gridWidth = record.U8(173);
    s.percent = false;
    ApplyFormat(s, record, 80, inputs);
    s.Normalise();
    return s;
}

CurveRecordView CurveRecordView::Parse(const std::vector<std::uint8_t>& bytes, bool xy)
{
    CurveRecordView view;
    // The option byte sits at offset 8 in both layouts. An XY record holds a second series id in
    // front of it, and its later fields have other offsets.
    const std::uint8_t options = bytes.size() > 8 ? bytes[8] : 0;
    if (xy) {
        view.xSeries = Read32(bytes, 0);
        view.series = Read32(bytes, 4);
        view.colour = Read32(bytes, 16);
        view.nameText = Read32(bytes, 20);
    } else {
        view.series = Read32(bytes, 0);
        view.colour = Read32(bytes, 20);
        view.nameText = Read32(bytes, 28);
        // Read for non-XY curves only; an XY curve keeps the default.
        view.rightAxis = (options & 0x08) != 0;
    }
    view.hasParameter = (options & 0x10) != 0;
    view.parameterIsTag = (options & 0x20) != 0;
    // Filled even when hasParameter is false, so check that flag before using the value.
    view.parameter = Read32(bytes, xy ? 24 : 32);
    return view;
}

} // namespace Graphs
