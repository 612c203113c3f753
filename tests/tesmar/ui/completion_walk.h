#pragma once

// The walk of the Finish tests to the completion page. A header of its own, kept out of the sheet
// harness, which the screenshot writer shares without GoogleTest.

#include <gtest/gtest.h>

#include <QPushButton>

#include "tesmar/ui/pages/completion_page.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar::testing {

// Opens the harness's sheet and walks a verification of recorder 42 to the completion page by the
// shortest way (the inspection refused: straight to the instruments); the page, or nullptr when
// the walk went elsewhere (each step that failed is reported).
inline CCompletionPage* WalkToCompletion(SheetHarness& h) {
    EXPECT_TRUE(h.sheet->Open());
    h.record.serialNumber = 42;
    EXPECT_TRUE(h.NextUntil(kInspectionPage));
    h.sheet->NextButton()->click();  // refused inspection: straight to the instruments
    h.sheet->NextButton()->click();
    CCompletionPage* page = h.Current<CCompletionPage>();
    EXPECT_NE(page, nullptr) << "the walk ended on page " << h.sheet->CurrentIndex();
    return page;
}

}  // namespace tesmar::testing
