#pragma once
// One register exported in two months, for the profile tests of both front
// ends: December renames "Serial No" to "Serial Number Text", adds "Owner",
// has the new facility value P003 and no longer P002.
namespace kestrune::testing {

inline constexpr const char* NOVEMBER_REGISTER =
    "Plant,Location,Description,Manufacturer,Model,Serial No,Qty,Cost Center,Notes\n"
    "P001,Hall A,Pump,Acme,X1,S1,2,CC1,n1\n"
    "P002,Hall B,Valve,Beta,V2,S2,1,CC2,n2\n";

inline constexpr const char* DECEMBER_REGISTER =
    "Plant,Location,Description,Manufacturer,Model,Serial Number Text,Qty,Cost Center,Notes,Owner\n"
    "P001,Hall A,Pump,Acme,X1,S1,2,CC1,n1,Ann\n"
    "P003,Hall D,Fan,Gamma,F4,S4,3,CC3,n4,Bob\n";

// December's Inventory sheet, as openpyxl reads it, converted with November's
// hand choices (names for both plants, OEM from "Description", no Product
// Family, only "Cost Center" carried): the saved names and choices where
// they still apply, the proposal for the renamed serial column, P003 under
// its own text.
inline constexpr const char* DECEMBER_INVENTORY_JSON = R"([
    ["Asset", "Sample ID", "Physical Location", "Item Description", "Make", "Model / Version",
     "OEM", "Product Family", "Serial Number", "Exact OEM Part Number", "Cost Center"],
    ["North Plant", 1, "Hall A", "Pump", "Acme", "X1", "Pump", "", "S1", "P001", "CC1"],
    ["P003", 2, "Hall D", "Fan", "Gamma", "F4", "Fan", "", "S4", "P003", "CC3"]])";

}  // namespace kestrune::testing
