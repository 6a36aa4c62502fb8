// Where the fields of a screen file lie: the list head, the displayable-text table and the item
// records with their bodies. The item readers and the screen-file writer of the tools both take
// their offsets from here, so a change moves them together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ScreenFile {

inline constexpr uint32_t NoTag = 0xFFFFFFFFu;

// The 88-byte list head at the start of every screen and keyboard file.
namespace ListHead {
inline constexpr size_t Size = 88;
inline constexpr size_t FirstTimeout = 32;  // 16-bit minutes
inline constexpr size_t SecondTimeout = 34; // 16-bit minutes
inline constexpr size_t ListWord = 36;      // 32-bit
inline constexpr size_t ListFlag = 40;      // bit 0
inline constexpr size_t Rect = 44;          // 4 x signed 16-bit
inline constexpr size_t TimeoutScreen = 52; // 16-bit
inline constexpr size_t Kind = 54;          // 8-bit
inline constexpr size_t PropertyWords = 58; // 4 x 16-bit
inline constexpr size_t TextTableOffset = 68;
inline constexpr size_t TextCount = 72;
inline constexpr size_t RecordCount = 74;
inline constexpr size_t FirstRecordOffset = 76;
inline constexpr size_t NameOffset = 80;
inline constexpr size_t NameLength = 84;
} // namespace ListHead

// The list kind (head byte 54) a file must carry for what it is read as.
namespace ListKind {
inline constexpr uint8_t Screen = 0;        // a screen of the screen cache
inline constexpr uint8_t Popup = 34;        // a pop-up, or a screen shown inside a button
inline constexpr uint8_t FirstKeyboard = 2; // a keyboard carries its value kind, 2 and up
} // namespace ListKind

// What the readers and the tools say of a list of the wrong kind, in the same words:
// "list kind 0 found, kind 34 wanted" (or "kind 2 or more wanted" for a keyboard).
inline std::string WrongListKind(unsigned found, unsigned wanted, bool orMore = false)
{
    return "list kind " + std::to_string(found) + " found, kind " + std::to_string(wanted) +
           (orMore ? " or more" : "") + " wanted";
}

// One entry of the displayable-text table: text id, reference count, then 8-byte references.
namespace DisplayText {
inline constexpr size_t EntrySize = 8;
inline constexpr size_t ReferenceSize = 8;
inline constexpr size_t TextId = 0;
inline constexpr size_t ReferenceCount = 4;
// Within a reference.
inline constexpr size_t Tag = 0;
inline constexpr size_t Parameter = 4;
inline constexpr size_t Mode = 6;
} // namespace DisplayText

// The record's own framing around the 104-byte item head (the head's fields are
// Controls::ItemHead's).
namespace Record {
inline constexpr size_t HeadSize = 104;
inline constexpr size_t LengthWord = 0; // 32-bit, in 16-bit units, head included
// The shortest record a length word may announce: a smaller one cannot hold the fields the
// reader takes from the head.
inline constexpr uint32_t MinimumLengthWords = 52;
} // namespace Record

// Sizes of the shared sub-records.
inline constexpr size_t TextFormatSize = 24;
inline constexpr size_t ImageRecordSize = 28;
inline constexpr size_t ColourRecordSize = 12;

// Item types.
namespace Type {
inline constexpr uint16_t Line = 2;
inline constexpr uint16_t Rectangle = 3;
inline constexpr uint16_t RoundRectangle = 4;
inline constexpr uint16_t Ellipse = 5;
inline constexpr uint16_t Polygon = 6;
inline constexpr uint16_t Text = 7;
inline constexpr uint16_t Image = 8;
inline constexpr uint16_t ScreenButton = 1000;
inline constexpr uint16_t BitButton = 1001;
inline constexpr uint16_t SwitchButton = 1002;
inline constexpr uint16_t StateIndicator = 1003;
inline constexpr uint16_t StateButton = 1004;
inline constexpr uint16_t StateButtonKeyboard = 1005;
inline constexpr uint16_t Bargraph = 1006;
inline constexpr uint16_t TrendGraph = 1007;
inline constexpr uint16_t RecipeTable = 1008;
inline constexpr uint16_t AlarmList = 1009;
inline constexpr uint16_t ValueButton = 1010;
inline constexpr uint16_t DateTime = 1011;
inline constexpr uint16_t CommandButton = 1012;
inline constexpr uint16_t HelpScreen = 1013;
inline constexpr uint16_t Table = 1014;
inline constexpr uint16_t Webcam = 1015;
inline constexpr uint16_t Slider = 1016;
inline constexpr uint16_t Gauge = 1017;
inline constexpr uint16_t PopupButton = 1019;
inline constexpr uint16_t SubScreen = 1020;
inline constexpr uint16_t Video = 1021;
inline constexpr uint16_t ListBox = 1022;
inline constexpr uint16_t HtmlViewer = 1023;
inline constexpr uint16_t Group = 1024;
inline constexpr uint16_t TransitionButton = 1025;
inline constexpr uint16_t CommandItem = 2000;
} // namespace Type

// Fixed body sizes (the part before any variable records).
namespace Body {
inline constexpr size_t Line = 16;
inline constexpr size_t Rectangle = 16;
inline constexpr size_t RoundRectangle = 20;
inline constexpr size_t Ellipse = 16;
inline constexpr size_t Polygon = 16; // then 4 bytes per point
inline constexpr size_t PolygonPointCount = 14;
inline constexpr size_t Image = 4;
inline constexpr size_t ScreenButton = 4;
inline constexpr size_t BitButton = 8;
inline constexpr size_t SwitchButton = 16;
inline constexpr size_t StateIndicator = 12;
inline constexpr size_t StateButton = 12; // then three text format records
inline constexpr size_t Bargraph = 48;
inline constexpr size_t GraphRecord = 208;
inline constexpr size_t GraphCurveCount = 10;
inline constexpr size_t ShortCurve = 28;
inline constexpr size_t LongCurve = 36;
inline constexpr size_t RecipeTable = 36;
inline constexpr size_t AlarmList = 144;
inline constexpr size_t AlarmListColumnCount = 112;
inline constexpr size_t ValueButton = 12;
inline constexpr size_t DateTime = 4;
inline constexpr size_t CommandButton = 4;
inline constexpr size_t HelpScreen = 4; // then one text format record
inline constexpr size_t Table = 50;
inline constexpr size_t TableListFlags = 14;
inline constexpr size_t TableIdCount = 48;
inline constexpr size_t Webcam = 24;
inline constexpr size_t Slider = 24;
inline constexpr size_t GaugeKind1 = 184;
inline constexpr size_t GaugeKind2 = 200;
inline constexpr size_t PopupButton = 4;
inline constexpr size_t SubScreen = 8;
inline constexpr size_t SubScreenPageCount = 7;
inline constexpr size_t Video = 12;
inline constexpr size_t ListBox = 20;
inline constexpr size_t ListBoxFlags = 12;
inline constexpr size_t ListBoxThirdKind = 14;
inline constexpr size_t ListBoxEntryCount = 18;
inline constexpr size_t HtmlViewer = 8;
inline constexpr size_t Group = 8;
inline constexpr size_t GroupChildCount = 4;
inline constexpr size_t TransitionButton = 12;
inline constexpr size_t CommandItem = 16;
inline constexpr size_t CommandItemStates = 12;
} // namespace Body

} // namespace ScreenFile
