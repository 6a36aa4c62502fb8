// A project whose script 1 never ends: it counts holding register 20 (tag 0) up, one synchronous
// write after the other, so that it holds the GUI thread until something ends it.
#pragma once

namespace Halyard::Test {

inline const char* const EndlessScriptDescription = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295"}],
  "plc": {
    "areaNames": ["R"],
    "addresses": [{"words": ["0", "255", "1", "20"]}],
    "tagRows": [{"nameId": "10", "cycle": "1", "flags": "32", "addresses": ["0"]}]
  },
  "scripts": {
    "main": [
      {"code": ["intern.end"]},
      {"code": ["again:", "tag.inc 0", "tag.write 0", "intern.jump @again", "intern.end"]}
    ]
  }
})";

} // namespace Halyard::Test
