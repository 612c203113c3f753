#pragma once

#include <array>
#include <string>

namespace tesmar {

inline constexpr int kInstrumentRows = 10;

// One row of the instruments table, as typed.
struct InstrumentRow {
    std::string name;       // name, type and serial number
    std::string lastCheck;  // date of last verification and certificate number
    std::string interval;   // verification interval
};

// What the operator entered on the manual step pages. Values stay the texts typed; they are
// read as numbers only for the pages' checks, and the protocol prints the texts.
struct StepResults {
    std::string temperature = "20";  // °C
    std::string humidity = "50";     // %
    bool climateOk = true;

    bool inspectionConfirmed = false;

    // MOhm: "земля"–K0, "земля"–K1, "земля"–K2, K0–K1.
    std::array<std::string, 4> insulationResistance;
    bool insulationOk = false;

    bool strengthPassed = false;

    // kOhm and pF, each for K0–K1, K2–K3, K4–K5.
    std::array<std::string, 3> inputResistance;
    std::array<std::string, 3> inputCapacitance;
    bool inputResistanceOk = false;
    bool inputCapacitanceOk = false;

    // Ten rows; a page never shown reads as empty rows.
    std::array<InstrumentRow, kInstrumentRows> instruments;
};

}  // namespace tesmar
