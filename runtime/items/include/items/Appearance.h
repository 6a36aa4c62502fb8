// The elements that the item readers build from text format and image records, and the state
// appearances that follow the bodies of the types that show states.
#pragma once

#include <items/ItemSettings.h>

#include <controls/ControlBase.h>
#include <controls/TextElement.h>

#include <memory>

namespace Items {

class RecordReader;

Controls::TextFormatRecord ToFormatRecord(const TextBlock& block);
// A text element of the record; variant: the element of appearance kind 7.
std::unique_ptr<Controls::Element> MakeTextElement(Controls::ControlBase& owner,
                                                   const TextBlock& block, bool variant = false);
// The border element of a text format record: colour 2, alternative colour 3, style bit 1.
std::unique_ptr<Controls::Element> MakeTextBorder(Controls::ControlBase& owner,
                                                  const TextBlock& block);
// An animation element when image flag bit 0 is set, else the plain image element.
std::unique_ptr<Controls::Element> MakeImageElement(Controls::ControlBase& owner,
                                                    const ImageBlock& block);

// The elements per state of each appearance kind; 0 for the kinds that carry none.
uint32_t AppearanceGroupSize(uint8_t kind);
// Reads count appearances of the kind and adds their elements to the control. False when a
// record is cut short.
bool ReadStates(RecordReader& reader, Controls::ControlBase& control, uint32_t count, uint8_t kind);

} // namespace Items
