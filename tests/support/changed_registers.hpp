#pragma once
// Two registers a month apart, for the comparison of the masters made from
// them. Row by row (sheet rows 2 ...), what the new one does to the old:
// SN2 moves from L2 to L9, SN3 goes, the Relay without a serial is renamed,
// SN5 comes twice so its rows cannot be paired, and SN6 is new.
#include <string_view>

namespace kestrune::testing {

inline constexpr std::string_view OLD_REGISTER =
    "Plant,Functional Location,Description,Manufacturer,Model number,ManufSerialNo\n"
    "P001,L1,PLC,Acme,M-1,SN1\n"        // 2: stays
    "P001,L2,HMI,Acme,M-2,SN2\n"        // 3: moves to L9
    "P001,L3,Drive,Volta,M-3,SN3\n"     // 4: removed
    "P002,L1,Relay,Bright,M-4,\n"       // 5: no serial; its description changes
    "P002,L2,Switch,Bright,M-5,SN5\n";  // 6: SN5 appears twice in the new register
inline constexpr std::string_view NEW_REGISTER =
    "Plant,Functional Location,Description,Manufacturer,Model number,ManufSerialNo\n"
    "P001,L1,PLC,Acme,M-1,SN1\n"
    "P001,L9,HMI,Acme,M-2,SN2\n"
    "P002,L1,Relay unit,Bright,M-4,\n"
    "P002,L2,Switch,Bright,M-5,SN5\n"
    "P002,L2,Switch,Bright,M-5,SN5\n"
    "P001,L4,Sensor,Quill,M-6,SN6\n";  // 7: added

}  // namespace kestrune::testing
