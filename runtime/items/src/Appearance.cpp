/*
 * Turns the raw text and image blocks of a screen file into the elements that draw a control's
 * states. ReadStates drives it: for each state it reads the blocks that the appearance kind calls
 * for, passes them to the Make functions and adds the results to the control in a fixed order. The
 * Make functions decode a block and copy its fields into the settings of one element. The elements
 * added per state must match AppearanceGroupSize, because the control is told that size before the
 * first element arrives.
 */
#include <items/Appearance.h>

#include "RecordReader.h"

#include <controls/AnimationElement.h>
#include <controls/BorderElement.h>
#include <controls/ImageElement.h>
#include <screens/ItemFormats.h>

namespace Items {

Controls::TextFormatRecord ToFormatRecord(const TextBlock& block)
{
    TextFormat format;
    format.FromItemBlock(block.data());
    Controls::TextFormatRecord record;
    record.textId = format.textId;
    record.fontId = format.kitFont;
    record.textColour = format.textColour;
    record.background = format.backgroundColour;
    // Taken from the raw block at offset 16, the same word that MakeTextBorder hands to the border
    // as its second colour argument.
    record.secondBackground = Get32(block.data() + 16);
    record.alignment = format.alignment;
    record.flags = format.flags;
    record.kind = format.textSource;
    return record;
}

std::unique_ptr<Controls::Element> MakeTextElement(Controls::ControlBase& owner,
                                                   const TextBlock& block, bool variant)
{
    return std::make_unique<Controls::TextElement>(&owner, nullptr, ToFormatRecord(block), variant);
}

std::unique_ptr<Controls::Element> MakeTextBorder(Controls::ControlBase& owner,
                                                  const TextBlock& block)
{
    const uint16_t style = Get16(block.data() + 22);
    return std::make_unique<Controls::BorderElement>(
        &owner, nullptr, Get32(block.data() + 12), Get32(block.data() + 16), (style & 0x0002) != 0);
}

std::unique_ptr<Controls::Element> MakeImageElement(Controls::ControlBase& owner,
                                                    const ImageBlock& block)
{
    ImageFormat image;
    image.FromItemBlock(block.data());
    // Still images and animations share one block layout, but the decoded fields serve different
    // ends: attributeB is a placement here and a fit mode below. The animation id is the raw first
    // word of the block, not the kitImage that the still image uses.
    if (image.IsAnimation()) {
        Controls::AnimationSettings settings;
        settings.animationId = Get16(block.data());
        settings.options = image.attributeA;
        settings.background = image.firstColour;
        settings.placement = image.attributeB;
        settings.animationFlags = image.imageFlags;
        settings.repeatCount = image.firstValue;
        settings.startStopTag = static_cast<int32_t>(image.attribute32);
        return std::make_unique<Controls::AnimationElement>(&owner, nullptr, settings);
    }
    Controls::ImageSettings settings;
    settings.imageId = image.kitImage;
    settings.blinkImageId = image.secondKitImage;
    settings.options = image.attributeA;
    settings.background = image.firstColour;
    settings.blinkBackground = image.secondColour;
    settings.fitMode = image.attributeB;
    return std::make_unique<Controls::ImageElement>(&owner, nullptr, settings);
}

// How many elements one state takes. It must equal the number of AddStateElement calls that
// ReadStates makes for the kind: kind 5 with 3 states gives 6 elements, image and text by turns. 0
// stands for a kind without state elements.
uint32_t AppearanceGroupSize(uint8_t kind)
{
    switch (kind) {
    case 0:
    case 5:
    case 6:
    case 7:
        return 2;
    case 1:
    case 2:
        return 1;
    default:
        return 0;
    }
}

// Reads count states, one after the other, from the record. A kind without elements or a count of
// 0 reads nothing and succeeds. When the record runs short the result is false, and the elements
// of the earlier states stay on the control.
bool ReadStates(RecordReader& reader, Controls::ControlBase& control, uint32_t count, uint8_t kind)
{
    const uint32_t group = AppearanceGroupSize(kind);
    if (group == 0 || count == 0)
        return true;
    control.SetStateSize(group);
    for (uint32_t state = 0; state < count; ++state) {
        switch (kind) {
        case 0:
        case 7: {
            TextBlock text;
            if (!reader.Text(text))
                return false;
            control.AddStateElement(MakeTextBorder(control, text));
            // The border draws the background: the text element draws none.
            text[22] |= 0x04;
            control.AddStateElement(MakeTextElement(control, text, kind == 7));
            break;
        }
        case 1: {
            uint8_t colour[12];
            if (!reader.Read(colour, sizeof colour))
                return false;
            control.AddStateElement(std::make_unique<Controls::BorderElement>(
                &control, nullptr, Get32(colour), Get32(colour + 4), (colour[8] & 0x01) != 0));
            break;
        }
        case 2: {
            ImageBlock image;
            if (!reader.Image(image))
                return false;
            control.AddStateElement(MakeImageElement(control, image));
            break;
        }
        case 5: {
            ImageBlock image;
            TextBlock text;
            // The image block comes before the text block in the record; the || keeps that order
            // and stops at the first failure.
            if (!reader.Image(image) || !reader.Text(text))
                return false;
            control.AddStateElement(MakeImageElement(control, image));
            control.AddStateElement(MakeTextElement(control, text));
            break;
        }
        case 6: {
            ImageBlock first;
            ImageBlock second;
            if (!reader.Image(first) || !reader.Image(second))
                return false;
            control.AddStateElement(MakeImageElement(control, first));
            control.AddStateElement(MakeImageElement(control, second));
            break;
        }
        default:
            return true;
        }
    }
    return true;
}

} // namespace Items
