// The per-type readers of the item bodies: each takes its body (and the records that belong to
// it) from the record and decodes it into the type's settings.
#pragma once

#include "RecordReader.h"

#include <items/ItemSettings.h>
#include <screens/ItemContainer.h>

namespace Items {

struct BodyContext
{
    bool keyboard = false;
    const ItemEnvironment* environment = nullptr;
};

enum class BodyResult
{
    Read,
    Failed,
    UnknownType,
};

// The reader of the head's item type. A reader that meets a record it must refuse with a
// message (an unknown gauge kind or list content) logs it and throws Exception.
BodyResult ReadBody(RecordReader& reader, ItemSettings& settings, const BodyContext& context);

} // namespace Items
