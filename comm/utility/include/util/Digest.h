// Comparison of stored digests.
#pragma once

namespace Tiller::Utility {

// Whether two 16-byte blocks are equal. Takes the same time wherever they differ, so a
// comparison against a secret digest tells nothing about it.
bool Digest16Equal(const void* first, const void* second);

} // namespace Tiller::Utility
