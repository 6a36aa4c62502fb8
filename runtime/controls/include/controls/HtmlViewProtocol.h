// The messages between an HTML viewer and its page helper program (halyard-htmlview): fixed
// little records that start with their kind, sent whole over the helper's socket. The helper
// draws the page into a shared memory block that it hands over once per size; a frame notice
// says the block holds a new picture, and the helper does not touch the block again until the
// viewer answers FrameTaken.
#pragma once

#include <cstdint>

namespace Controls::HtmlView {

enum Kind : std::uint32_t
{
    // viewer -> helper
    Navigate = 1, // followed by the address's bytes
    Pointer = 2,
    Key = 3,
    FrameTaken = 4,
    // helper -> viewer
    Ready = 101,
    Frame = 102, // carries the block's descriptor when the block is new
};

struct PointerMessage
{
    std::uint32_t kind = Pointer;
    std::uint32_t action = 0; // 0 move, 1 press, 2 release
    std::int32_t x = 0;       // relative to the page's top left
    std::int32_t y = 0;
    std::uint32_t button = 1;
};

enum PointerAction : std::uint32_t
{
    Move = 0,
    Press = 1,
    Release = 2,
};

struct KeyMessage
{
    std::uint32_t kind = Key;
    std::uint32_t pressed = 1;
    std::uint32_t character = 0; // a Unicode character, or one of the keys below
    std::uint32_t special = 0;
};

enum SpecialKey : std::uint32_t
{
    NoSpecial = 0,
    Return = 1,
    BackSpace = 2,
    Tab = 3,
    Escape = 4,
    Left = 5,
    Right = 6,
    Up = 7,
    Down = 8,
    Delete = 9,
};

struct ReadyMessage
{
    std::uint32_t kind = Ready;
    // False when the web processes run without their sandbox: only the project's own files.
    std::uint32_t sandboxed = 0;
};

struct FrameMessage
{
    std::uint32_t kind = Frame;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0; // bytes per row; pixels are 32-bit words 0xAARRGGBB, premultiplied
    std::uint64_t sequence = 0;
};

// The helper's exit code when it cannot show pages at all (no display, no browser).
inline constexpr int CannotStart = 3;

} // namespace Controls::HtmlView
