// The descriptors that a process keeps for itself while strangers crowd its listeners: its log,
// its data files, its PLC connections, the processes it starts. A listener that is handed a
// descriptor from this reserve closes the connection at once and pauses its accepting as if the
// table were full; a table that strangers fill to its end would leave the process unable to write
// the files it must keep.
#pragma once

#include <cstddef>

namespace Tiller::Utility {

// The reserve at a descriptor limit: an eighth of it, at most 16.
std::size_t DescriptorReserveAt(std::size_t limit);

// Whether descriptor, just handed out by accept (which gives the lowest free one, so that every
// descriptor below it is in use), lies within the reserve of the process's current limit. Never
// with no limit.
bool IsInDescriptorReserve(int descriptor);

} // namespace Tiller::Utility
