// The runtime's own bool values in the pool: communication switches, clock and backlight flags.
#pragma once

#include <cstdint>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace Tag {

namespace InternalId {
inline constexpr std::uint32_t First = 0x1000000;
inline constexpr std::uint32_t Count = 27;
inline constexpr std::uint32_t CommunicationActive = 0x1000000; // + communication index 0..7
inline constexpr std::uint32_t CommunicationQuiet = 0x1000008;  // + communication index 0..7
inline constexpr std::uint32_t UsTimeFormat = 0x1000010;
inline constexpr std::uint32_t SummerTime = 0x1000011;
inline constexpr std::uint32_t BacklightBand = 0x1000012; // + band 0..4, exactly one true
inline constexpr std::uint32_t BacklightOff = 0x1000017;
inline constexpr std::uint32_t StaticBacklight = 0x1000018;
inline constexpr std::uint32_t DynamicBacklight = 0x1000019;
inline constexpr std::uint32_t TouchLockScreen = 0x100001A;
inline constexpr std::uint32_t FirstTouch = BacklightBand;
inline constexpr std::uint32_t InternalGroupCount = 18;
inline constexpr std::uint32_t TouchGroupCount = 9;
} // namespace InternalId

namespace SystemValue {

using DataList = std::vector<DataModel::DataAbs*>;

// Adds the bucket of the internal values to the pool and fills it with bool values, all false.
void CreateInternalValues();
// The data objects of the communication and clock flags, in id order.
DataList MakeInternalDataList();
// The data objects of the backlight and touch-lock flags, in id order.
DataList MakeTouchDataList();

} // namespace SystemValue

} // namespace Tag
