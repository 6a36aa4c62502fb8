// Forward declaration of the data object template, for headers that only name it.
#pragma once

namespace DataModel {

// The second argument is void for every instantiation.
template <typename T, typename = void> class Data;

} // namespace DataModel
