// Turns one registration (a value, array or structure) into the driver's leaf records.
#pragma once

#include "Policies.h"

#include <core/Settings.h>
#include <core/scheduler/Sequential.h>
#include <core/tag/Tag.h>

#include <vector>

namespace kc::Driver::Modbus {

using Scheduler = kc::Scheduler::Sequential<Policies>;
using TagRecord = Scheduler::TagRecord;

// The leaf records in depth-first order, each element and member placed after its predecessor
// (structure members aligned to the smaller of the alignment and their own size; texts follow at
// once). Throws bad_tag_address_cast for a bag that makes no address and a standard exception
// for a position outside its memory area (or the Siemens alignment inside a structure).
std::vector<TagRecord> BuildLeafRecords(const kc::Core::AddressedTag& tag,
                                        kc::Core::Alignment::Size alignment);

// Places the address at bit position n of its memory area.
void SetBitPosition(AddressAdapter& address, int64_t position);

} // namespace kc::Driver::Modbus
