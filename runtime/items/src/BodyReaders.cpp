/*
 * Decodes the body of each screen item from the record into typed settings. ReadBody picks a
 * reader by the head's item type; the reader takes a body of fixed size, picks fields out by byte
 * offset and then reads the blocks or lists that follow it. The result goes into settings.details,
 * while stateCount, skip and dropActionKinds tell later steps how to treat the item. Reads must
 * follow the order of the record exactly, since each one starts where the last one stopped. A
 * reader returns false as soon as a read or a size check fails.
 */
#include "BodyReaders.h"

#include <screens/ScreenFileLayout.h>

#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Items {

namespace {

namespace Type = ScreenFile::Type;
namespace Body = ScreenFile::Body;

// A body whose tag has this value gets settings.skip set. The body is still decoded to its end, so
// the reader's position stays right for what follows it.
constexpr uint32_t NoTag = ScreenFile::NoTag;

// Logs the text as an error of the item readers and throws it.
[[noreturn]] void Refuse(const std::string& text)
{
    HALYARD_LOG(kc::Logger::Log::Error, "SerializedItems") << text << std::endl;
    throw Exception(text);
}

// Decodes the width, colour and two end points; the coordinates are signed 16-bit values, so they
// may be negative.
bool ReadLine(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::Line];
    if (!reader.Read(b, sizeof b))
        return false;
    LineSettings line;
    line.width = Get16(b);
    line.colour = Get32(b + 4);
    line.x1 = static_cast<int16_t>(Get16(b + 8));
    line.y1 = static_cast<int16_t>(Get16(b + 10));
    line.x2 = static_cast<int16_t>(Get16(b + 12));
    line.y2 = static_cast<int16_t>(Get16(b + 14));
    // A line is never drawn with zero length in either direction.
    if (line.x1 == line.x2) {
        int16_t& larger = line.y1 > line.y2 ? line.y1 : line.y2;
        --larger;
    }
    if (line.y1 == line.y2) {
        int16_t& larger = line.x1 > line.x2 ? line.x1 : line.x2;
        --larger;
    }
    settings.details = line;
    return true;
}

// Serves rectangles, round rectangles and ellipses, whose bodies begin alike; size tells which one
// is read. It must not exceed Body::RoundRectangle, the size of the buffer.
bool ReadShape(RecordReader& reader, ItemSettings& settings, size_t size)
{
    uint8_t b[Body::RoundRectangle] = {};
    if (!reader.Read(b, size))
        return false;
    ShapeSettings shape;
    shape.width = Get16(b);
    shape.lineColour = Get32(b + 4);
    shape.fillColour = Get32(b + 8);
    // The flag is inverted: a set bit 0x04 means the shape is not filled.
    shape.filled = (b[12] & 0x04) == 0;
    // The corner fields belong to the round rectangle's body alone; the other shapes keep the
    // defaults of ShapeSettings.
    if (size == Body::RoundRectangle) {
        shape.cornerX = static_cast<int16_t>(Get16(b + 16));
        shape.cornerY = static_cast<int16_t>(Get16(b + 18));
    }
    settings.details = shape;
    return true;
}

bool ReadPolygon(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::Polygon];
    if (!reader.Read(b, sizeof b))
        return false;
    PolygonSettings polygon;
    polygon.width = Get16(b);
    polygon.lineColour = Get32(b + 4);
    polygon.fillColour = Get32(b + 8);
    polygon.filled = (b[12] & 0x04) == 0;
    const uint16_t count = Get16(b + Body::PolygonPointCount);
    // The point count comes from the file and can be as large as 65535, so it is checked against
    // the record, at 4 bytes a point, before it sizes the vector.
    if (!reader.FitsRecord(count, 4))
        return false;
    polygon.points.resize(count);
    for (auto& point : polygon.points) {
        uint8_t p[4];
        if (!reader.Read(p, sizeof p))
            return false;
        point = {Get16(p), Get16(p + 2)};
    }
    settings.details = std::move(polygon);
    return true;
}

bool ReadImage(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::Image];
    ImageItemSettings image;
    // The item's own body comes first and the image block follows it; the || keeps that order.
    if (!reader.Read(b, sizeof b) || !reader.Image(image.image))
        return false;
    image.option = b[0] & 0x01;
    settings.details = image;
    return true;
}

// Keeps the body as raw bytes for whoever builds the control; the webcam, video and HTML viewer
// differ here only in the size they pass.
bool ReadMedia(RecordReader& reader, ItemSettings& settings, size_t size)
{
    MediaSettings media;
    if (!reader.Body(media.body, size))
        return false;
    settings.details = std::move(media);
    return true;
}

bool ReadScreenButton(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::ScreenButton];
    if (!reader.Read(b, sizeof b))
        return false;
    settings.details = ScreenButtonSettings{Get16(b), b[2]};
    settings.stateCount = 2;
    return true;
}

bool ReadBitButton(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::BitButton];
    if (!reader.Read(b, sizeof b))
        return false;
    BitButtonSettings bit{Get32(b), b[4], b[5]};
    settings.skip = bit.tag == NoTag;
    settings.details = bit;
    settings.stateCount = 2;
    return true;
}

// One 16-bit word packs three fields: the mode in the low four bits, the wrap flag in bit 0x80 and
// the count in the high byte. For example, 0x0381 gives mode 1, wrap on and count 3.
bool ReadSwitchButton(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::SwitchButton];
    if (!reader.Read(b, sizeof b))
        return false;
    SwitchButtonSettings button;
    button.tag = Get32(b);
    const uint16_t mode = Get16(b + 4);
    button.mode = mode & 0x0F;
    button.wrap = (mode & 0x80) != 0;
    button.count = static_cast<uint8_t>(mode >> 8);
    button.value1 = Get32(b + 8);
    button.value2 = Get32(b + 12);
    settings.skip = button.tag == NoTag;
    settings.stateCount = 2;
    // Modes 0 and 1 have one state more than count, so count 3 gives 4 states. FinishSwitchButton
    // passes the same count + 1 to its state action, so the two must change together. In the other
    // modes count is the number of the bit that picks between two states.
    if (button.mode <= 1)
        settings.stateCount = button.count + 1u;
    settings.details = button;
    return true;
}

bool ReadStateIndicator(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::StateIndicator];
    if (!reader.Read(b, sizeof b))
        return false;
    // Bit 0 of byte 4 decides whether the tag's value or its lowest set bit selects the state, see
    // FinishStateIndicator.
    StateIndicatorSettings indicator{Get32(b), (b[4] & 0x01) != 0, Get32(b + 8)};
    settings.skip = indicator.tag == NoTag;
    // The state count comes from the file: more states than the record can hold appearances
    // for cannot be real.
    settings.stateCount = indicator.states;
    settings.details = indicator;
    return true;
}

// Reads the body and then the text formats that follow it. The state count is left as it came in,
// because the look of this button is built from those formats by AddStateButtonLook.
bool ReadStateButton(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::StateButton];
    if (!reader.Read(b, sizeof b))
        return false;
    StateButtonSettings button;
    button.tag = Get32(b);
    button.displayFlags = b[4] & 0x0F;
    // Display flag 0 gives label position 0, flag 1 gives 4, the value that the button creators
    // call LabelAfterValue, and any other flag gives 2.
    button.labelPosition = button.displayFlags == 0 ? 0 : button.displayFlags == 1 ? 4 : 2;
    // Only the keyboard type carries an id in these bytes; for the plain state button the settings
    // keep their default id.
    if (settings.head.itemType == Type::StateButtonKeyboard) {
        button.keyboardId = static_cast<int16_t>(Get16(b + 6));
        // The id is held as a signed 16-bit value, so 65010 from the file is -526 here and the
        // constants are shifted by 65536 to match. FinishStateButton casts the id back to
        // unsigned, which restores 65010.
        button.builtInKeyboard =
            button.keyboardId == 65010 - 65536 || button.keyboardId == 65012 - 65536;
    }
    button.formatEntry = Get16(b + 8);
    button.formatterIndex = Get16(b + 10);
    for (TextBlock& format : button.formats)
        if (!reader.Text(format))
            return false;
    settings.skip = button.tag == NoTag;
    settings.details = button;
    return true;
}

// Keeps the whole body and lifts out just the tag, the keyboard id and the format entry, at
// offsets 0, 28 and 44. These are read before the move, which empties the local settings.
bool ReadBargraph(RecordReader& reader, ItemSettings& settings)
{
    BargraphSettings bargraph;
    if (!reader.Body(bargraph.body, Body::Bargraph))
        return false;
    bargraph.tag = Get32(bargraph.body.data());
    bargraph.keyboardId = Get32(bargraph.body.data() + 28);
    bargraph.formatEntry = Get32(bargraph.body.data() + 44);
    settings.skip = bargraph.tag == NoTag;
    settings.details = std::move(bargraph);
    return true;
}

bool ReadGraph(RecordReader& reader, ItemSettings& settings)
{
    GraphSettings graph;
    if (!reader.Body(graph.record, Body::GraphRecord))
        return false;
    graph.shortCurves = (graph.record[4] & 0x01) != 0;
    graph.variant = graph.record[5];
    // Short curves always give kind 1, whatever the variant. With long curves, variants 0 and 1
    // give kind 2 and higher ones kind 3.
    graph.graphKind = graph.shortCurves ? 1 : graph.variant <= 1 ? 2 : 3;
    const uint8_t count = graph.record[Body::GraphCurveCount];
    // All curves of a graph have the same size, set by the short-curve flag. A wrong choice here
    // would misplace each curve after the first.
    const size_t size = graph.shortCurves ? Body::ShortCurve : Body::LongCurve;
    if (!reader.FitsRecord(count, size))
        return false;
    graph.curves.resize(count);
    for (RawBody& curve : graph.curves)
        if (!reader.Body(curve, size))
            return false;
    settings.details = std::move(graph);
    return true;
}

bool ReadAlarmList(RecordReader& reader, ItemSettings& settings)
{
    AlarmListSettings list;
    if (!reader.Body(list.body, Body::AlarmList))
        return false;
    const uint16_t columns = Get16(list.body.data() + Body::AlarmListColumnCount);
    // The filter words are in the record only when bit 0x80 of byte 4 is clear and the column
    // count is not zero; otherwise columnWords stays empty.
    if ((list.body[4] & 0x80) == 0 && columns != 0) {
        // The filter ends with the record: ids past the words it holds are not shown.
        const uint64_t left =
            reader.RecordEnd() > reader.Position() ? reader.RecordEnd() - reader.Position() : 0;
        // One bit per column id, with enough words for ids 0 up to and including columns: 31 needs
        // 1 word, 32 needs 2. A short record cuts the filter instead of failing: 40 columns ask
        // for 2 words, but with 5 bytes left just 1 is read. The position test above keeps the
        // unsigned subtraction from wrapping.
        const size_t words = static_cast<size_t>(std::min<uint64_t>(columns / 32 + 1, left / 4));
        list.columnWords.resize(words);
        for (uint32_t& word : list.columnWords) {
            uint8_t w[4];
            if (!reader.Read(w, sizeof w))
                return false;
            word = Get32(w);
        }
    }
    settings.details = std::move(list);
    return true;
}

bool ReadValueButton(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::ValueButton];
    if (!reader.Read(b, sizeof b))
        return false;
    // The last field starts as false and is set on the next line, once the keyboard id can be read
    // by name.
    ValueButtonSettings button{Get32(b), Get16(b + 4), Get16(b + 6), (b[8] & 0x01) != 0, false};
    button.builtInKeyboard = button.keyboardId == 65011;
    settings.skip = button.tag == NoTag;
    settings.stateCount = 1;
    settings.details = button;
    return true;
}

bool ReadHelpScreen(RecordReader& reader, ItemSettings& settings)
{
    HelpScreenSettings help;
    if (!reader.Body(help.body, Body::HelpScreen) || !reader.Text(help.format))
        return false;
    settings.details = std::move(help);
    return true;
}

// The record holds the body, then the list of 16-bit ids, then the text formats. The id count must
// therefore be honoured in full, or the formats would be read from the wrong place.
bool ReadTable(RecordReader& reader, ItemSettings& settings)
{
    TableSettings table;
    if (!reader.Body(table.body, Body::Table))
        return false;
    table.listFlags = table.body[Body::TableListFlags];
    const uint16_t count = Get16(table.body.data() + Body::TableIdCount);
    if (!reader.FitsRecord(count, 2))
        return false;
    table.ids.resize(count);
    for (uint16_t& id : table.ids) {
        uint8_t w[2];
        if (!reader.Read(w, sizeof w))
            return false;
        id = Get16(w);
    }
    for (TextBlock& format : table.formats)
        if (!reader.Text(format))
            return false;
    settings.details = std::move(table);
    return true;
}

bool ReadSlider(RecordReader& reader, ItemSettings& settings)
{
    SliderSettings slider;
    if (!reader.Body(slider.body, Body::Slider))
        return false;
    slider.tag = Get32(slider.body.data());
    settings.skip = slider.tag == NoTag;
    settings.stateCount = 1;
    // No other reader here sets this flag.
    settings.dropActionKinds = true;
    settings.details = std::move(slider);
    return true;
}

bool ReadGauge(RecordReader& reader, ItemSettings& settings)
{
    GaugeSettings gauge;
    gauge.kind = settings.head.knobByte;
    // The body's size depends on the kind in the head, so an unknown kind leaves no way to tell
    // how much to read. It is refused with an exception before any byte is taken, unlike a short
    // record, which returns false.
    if (gauge.kind != 1 && gauge.kind != 2)
        Refuse("SerializedGauge::Deserialize: Unknown gauge type");
    if (!reader.Body(gauge.body, gauge.kind == 1 ? Body::GaugeKind1 : Body::GaugeKind2))
        return false;
    settings.details = std::move(gauge);
    return true;
}

bool ReadSubScreen(RecordReader& reader, ItemSettings& settings)
{
    SubScreenSettings container;
    if (!reader.Body(container.body, Body::SubScreen))
        return false;
    container.pageCount = container.body[Body::SubScreenPageCount];
    settings.details = std::move(container);
    return true;
}

// Reads the body, up to four appearances and then the entry values. Content kind 0 has a text
// block per appearance, and kind 5 an image block in front of each text block. Any other kind
// throws before the body is read.
bool ReadListBox(RecordReader& reader, ItemSettings& settings)
{
    ListBoxSettings list;
    list.contentKind = settings.head.knobByte;
    if (list.contentKind != 0 && list.contentKind != 5)
        Refuse("SerializedListBox::Deserialize: Unknown content type");
    if (!reader.Body(list.body, Body::ListBox))
        return false;
    list.flags = list.body[Body::ListBoxFlags];
    list.thirdKind = list.body[Body::ListBoxThirdKind];
    const auto readAppearance = [&](ListBoxSettings::Appearance& appearance) {
        if (list.contentKind == 5) {
            appearance.image.emplace();
            if (!reader.Image(*appearance.image))
                return false;
        }
        return reader.Text(appearance.format);
    };
    const bool second = (list.flags & 0x01) != 0;
    // Four slots are made so that each appearance has a fixed index while reading. The record
    // holds slots 0 and 2 next to each other when the second-appearance flag is clear, and leaves
    // out slot 2 unless thirdKind is 2.
    list.appearances.resize(4);
    if (!readAppearance(list.appearances[0]) || (second && !readAppearance(list.appearances[1])))
        return false;
    if (list.thirdKind == 2) {
        if (!readAppearance(list.appearances[2]))
            return false;
    } else {
        // An appearance missing from the record looks like the first one.
        list.appearances[2] = list.appearances[0];
    }
    if (second && !readAppearance(list.appearances[3]))
        return false;
    // Without the flag, slots 3 and 1 were never read and are dropped, which leaves the first and
    // third appearances at indexes 0 and 1. The higher index goes first, since erasing slot 1
    // would shift slot 3 down.
    if (!second)
        list.appearances.erase(list.appearances.begin() + 3);
    if (!second)
        list.appearances.erase(list.appearances.begin() + 1);

    const uint16_t count = Get16(list.body.data() + Body::ListBoxEntryCount);
    const bool doubles = (list.flags & 0x02) != 0;
    // An entry takes 8 bytes as a double or 4 as a whole number; the same choice must be made here
    // and in the read below.
    if (!reader.FitsRecord(count, doubles ? 8 : 4))
        return false;
    list.values.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t v[8];
        if (!reader.Read(v, doubles ? 8 : 4))
            return false;
        // A double is put together from two 32-bit halves, the low half first. A whole number goes
        // through int32_t to keep its sign: 0xFFFFFFFF is added as -1, not as 4294967295.
        if (doubles)
            list.values.push_back(
                std::bit_cast<double>(uint64_t{Get32(v)} | (uint64_t{Get32(v + 4)} << 32)));
        else
            list.values.push_back(static_cast<int32_t>(Get32(v)));
    }
    settings.details = std::move(list);
    return true;
}

// Takes only the group's value and child count; the children are not read here.
bool ReadGroup(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::Group];
    if (!reader.Read(b, sizeof b))
        return false;
    settings.details = GroupSettings{Get32(b), Get16(b + Body::GroupChildCount)};
    return true;
}

bool ReadTransitionButton(RecordReader& reader, ItemSettings& settings)
{
    uint8_t b[Body::TransitionButton];
    if (!reader.Read(b, sizeof b))
        return false;
    // Of byte 3 only the low four bits are kept; FinishTransitionButton spreads them over single
    // bytes.
    settings.details =
        TransitionButtonSettings{Get16(b),     b[2],         static_cast<uint8_t>(b[3] & 0x0F),
                                 Get16(b + 4), Get16(b + 6), Get16(b + 8)};
    settings.stateCount = 2;
    return true;
}

// Decodes a command item, looks up its text parameters and has its actions planned. The body is
// the same with and without a keyboard, but the context's keyboard flag decides which special
// cases below apply.
bool ReadCommandItem(RecordReader& reader, ItemSettings& settings, const BodyContext& context)
{
    uint8_t b[Body::CommandItem];
    if (!reader.Read(b, sizeof b))
        return false;
    CommandItemSettings item;
    item.function = Get16(b);
    item.firstIsNumber = b[2] != 0;
    item.secondIsNumber = b[3] != 0;
    item.first = Get32(b + 4);
    item.second = Get32(b + 8);
    item.states = b[Body::CommandItemStates];
    item.flags = b[13];
    item.keyboardVariant = context.keyboard;
    // A parameter that is not a number is the id of a project text. The lookup needs
    // context.environment, so it must be set for an item with such a parameter.
    if (!item.firstIsNumber)
        item.firstText = context.environment->ProjectText(item.first);
    if (!item.secondIsNumber)
        item.secondText = context.environment->ProjectText(item.second);
    settings.stateCount = item.states;
    if (item.keyboardVariant) {
        item.extraFlag = (item.flags & 0x02) != 0;
        // This one function carries an extra text block after the body when the knob byte is 0. It
        // has to be taken here, or the next read would start inside it.
        if (item.function == 1172 && settings.head.knobByte == 0) {
            item.navigationFormat.emplace();
            if (!reader.Text(*item.navigationFormat))
                return false;
        }
    } else if (item.function == 0xFFFE) {
        // Overrides the appearance kind in the head with image plus text, so the states must be
        // read after the body for this to take effect.
        settings.head.appearanceKind = 5;
    }
    // Comes after the fields are decoded and before the move. FinishCommandItem later works from
    // the item's press, release, click and binding plans.
    PlanCommandItem(item);
    settings.details = std::move(item);
    return true;
}

} // namespace

// Small bodies are decoded in the switch itself, the others in their own readers. An unknown type
// takes nothing from the record and has its own result, so the caller can tell it from a short
// record. The settings count only when the result is Read: some cases fill details even after a
// failed read.
BodyResult ReadBody(RecordReader& reader, ItemSettings& settings, const BodyContext& context)
{
    bool read = false;
    switch (settings.head.itemType) {
    case Type::Line:
        read = ReadLine(reader, settings);
        break;
    case Type::Rectangle:
        read = ReadShape(reader, settings, Body::Rectangle);
        break;
    case Type::RoundRectangle:
        read = ReadShape(reader, settings, Body::RoundRectangle);
        break;
    case Type::Ellipse:
        read = ReadShape(reader, settings, Body::Ellipse);
        break;
    case Type::Polygon:
        read = ReadPolygon(reader, settings);
        break;
    case Type::Text: {
        TextSettings text;
        read = reader.Text(text.format);
        settings.details = text;
        break;
    }
    case Type::Image:
        read = ReadImage(reader, settings);
        break;
    case Type::ScreenButton:
        read = ReadScreenButton(reader, settings);
        break;
    case Type::BitButton:
        read = ReadBitButton(reader, settings);
        break;
    case Type::SwitchButton:
        read = ReadSwitchButton(reader, settings);
        break;
    case Type::StateIndicator:
        read = ReadStateIndicator(reader, settings);
        break;
    case Type::StateButton:
    case Type::StateButtonKeyboard:
        read = ReadStateButton(reader, settings);
        break;
    case Type::Bargraph:
        read = ReadBargraph(reader, settings);
        break;
    case Type::TrendGraph:
        read = ReadGraph(reader, settings);
        break;
    case Type::RecipeTable: {
        RecipeSettings recipe;
        read = reader.Body(recipe.body, Body::RecipeTable);
        settings.details = std::move(recipe);
        break;
    }
    case Type::AlarmList:
        read = ReadAlarmList(reader, settings);
        break;
    case Type::ValueButton:
        read = ReadValueButton(reader, settings);
        break;
    case Type::DateTime: {
        uint8_t b[Body::DateTime];
        read = reader.Read(b, sizeof b);
        // The buffer is not initialised, so after a failed read its bytes must not be used; the id
        // is then 0.
        settings.details = DateTimeSettings{read ? Get32(b) : 0};
        settings.stateCount = 1;
        break;
    }
    case Type::CommandButton: {
        uint8_t b[Body::CommandButton];
        read = reader.Read(b, sizeof b);
        settings.details = CommandButtonSettings{read ? Get32(b) : 0};
        settings.stateCount = 1;
        break;
    }
    case Type::HelpScreen:
        read = ReadHelpScreen(reader, settings);
        break;
    case Type::Table:
        read = ReadTable(reader, settings);
        break;
    case Type::Webcam:
        read = ReadMedia(reader, settings, Body::Webcam);
        break;
    case Type::Slider:
        read = ReadSlider(reader, settings);
        break;
    case Type::Gauge:
        read = ReadGauge(reader, settings);
        break;
    case Type::PopupButton: {
        // Zeroed, because the fields below are taken from it whether or not the read worked.
        uint8_t b[Body::PopupButton] = {};
        read = reader.Read(b, sizeof b);
        settings.details = PopupButtonSettings{Get16(b), b[2], b[3]};
        settings.stateCount = 2;
        break;
    }
    case Type::SubScreen:
        read = ReadSubScreen(reader, settings);
        break;
    case Type::Video:
        read = ReadMedia(reader, settings, Body::Video);
        break;
    case Type::ListBox:
        read = ReadListBox(reader, settings);
        break;
    case Type::HtmlViewer:
        read = ReadMedia(reader, settings, Body::HtmlViewer);
        break;
    case Type::Group:
        read = ReadGroup(reader, settings);
        break;
    case Type::TransitionButton:
        read = ReadTransitionButton(reader, settings);
        break;
    case Type::CommandItem:
        read = ReadCommandItem(reader, settings, context);
        break;
    default:
        return BodyResult::UnknownType;
    }
    return read ? BodyResult::Read : BodyResult::Failed;
}

} // namespace Items
