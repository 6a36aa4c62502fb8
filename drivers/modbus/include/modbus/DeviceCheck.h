// The challenge and keyed answer a small-controller TCP device must pass after connecting.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kc::Driver::Modbus::DeviceCheck {

// Request after the MBAP header: unit 0xFF, function 0x41, challenge length 8, the challenge.
// Answer (13 bytes): MBAP header with length 7, unit 0xFF, function 0x41, byte count 4, and the
// first four bytes of HMAC-SHA256(key, challenge), most significant first.
constexpr uint8_t Unit = 0xFF;
constexpr uint8_t Function = 0x41;
constexpr std::size_t ChallengeBytes = 8;
constexpr std::size_t ResponseBytes = 4;
constexpr int32_t AnswerBytes = 13;

using Challenge = std::array<uint8_t, ChallengeBytes>;
using Response = std::array<uint8_t, ResponseBytes>;

// From the system's random source; false when it gives none.
bool DrawChallenge(Challenge& challenge);
Response Derive(const std::string& key, const Challenge& challenge);
// In constant time.
bool Matches(const Response& expected, const uint8_t* received);

} // namespace kc::Driver::Modbus::DeviceCheck
