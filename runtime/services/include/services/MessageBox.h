// The runtime's one message-box function, with the console form for processes without a desktop.
#pragma once

#include <platform/MessageBox.h>

#include <cstdint>
#include <string>

namespace SystemMessage {

// Each set bit adds a style to the box; the only button is OK.
namespace MessageBoxFlags {
constexpr uint32_t Topmost = 0x01;
constexpr uint32_t SetForeground = 0x02;
constexpr uint32_t NoStyle = 0x04;
constexpr uint32_t IconHand = 0x08;
constexpr uint32_t IconExclamation = 0x10;
constexpr uint32_t IconError = 0x20;
constexpr uint32_t IconWarning = 0x40;
constexpr uint32_t IconInformation = 0x80;
} // namespace MessageBoxFlags

// The style the flags give. Of several icons the most severe wins (hand, exclamation,
// information).
Platform::MessageBoxStyle MessageBoxStyleOf(uint32_t flags);

// Console mode, or no display to show a box on: writes caption, ": ", text and a line feed to the
// standard output and logs the same at level Error on channel "SysMsg". Otherwise a modal box
// that returns when the operator has pressed OK.
void ShowMessageBox(const std::string& caption, const std::string& text, uint32_t flags);

void SetConsoleMode(bool console);
bool IsConsoleMode();

} // namespace SystemMessage
