#pragma once

// Entries an operator makes on a primary verification where every check passes, so a test or
// the screenshots can walk the wizard page by page and show the pages in use.

#include <QPushButton>

#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/ui/pages/clock_page.h"
#include "tests/tesmar/ui/operator_entries.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar::testing {

inline void FillSampleEntries(SheetHarness& h) {
    if (auto* clock = h.Current<CPage7>()) {
        // The recorder runs 13 seconds behind the computer's 15.12.2026 09:05:00.
        h.recorder.registers[kRegClock] = 0x32B3;
        h.recorder.registers[kRegClock + 1] = 0xBF2F;
        clock->ChangeButton()->click();
        clock->Refresh();
    } else {
        FillOperatorEntries(h.sheet->Page(h.sheet->CurrentIndex()));
    }
}

// Fills each page and presses Next until `index` is the current page, which is filled too.
inline bool WalkTo(SheetHarness& h, int index) {
    for (int guard = 0; guard < kPageCount && h.sheet->CurrentIndex() != index; ++guard) {
        FillSampleEntries(h);
        h.sheet->NextButton()->click();
    }
    FillSampleEntries(h);
    return h.sheet->CurrentIndex() == index;
}

}  // namespace tesmar::testing
