// The recipe of the program tests: "Oven", one int16 column on tag 0, three entries.
#pragma once

namespace Halyard::Test {

inline const char* const OvenRecipe = R"({"name": "Oven", "version": "6", "entries": "3",
  "nameWidth": "10",
  "columns": [{"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"}],
  "rows": [{"name": "Alpha", "values": ["42"]}, {"name": "Beta", "values": ["17"]},
           {"name": "Gamma", "values": ["99"]}]})";

} // namespace Halyard::Test
