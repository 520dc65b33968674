#pragma once
// Two months of one register: from November to December one row is the
// same, one has moved (S2, Hall B to Hall Z), one is gone (S3) and two are
// new (S4, S5) — 2 added, 1 removed, 1 changed.
namespace kestrune::testing {

inline constexpr const char* NOVEMBER_ROWS =
    "Plant,Location,Manufacturer,Model,Serial No\n"
    "P001,Hall A,Acme,X1,S1\n"
    "P001,Hall B,Beta,V2,S2\n"
    "P002,Hall C,Acme,X1,S3\n";

inline constexpr const char* DECEMBER_ROWS =
    "Plant,Location,Manufacturer,Model,Serial No\n"
    "P001,Hall A,Acme,X1,S1\n"
    "P001,Hall Z,Beta,V2,S2\n"
    "P002,Hall D,Gamma,F4,S4\n"
    "P002,Hall E,Gamma,F4,S5\n";

}  // namespace kestrune::testing
