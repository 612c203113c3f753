/*
 * Checks the window caption of wizard pages, which depends on the page, the serial number, the
 * kind of verification and the return page.
 */
#include "tesmar/core/page_titles.h"

#include <gtest/gtest.h>

#include "tesmar/core/wizard_navigation.h"

namespace tesmar {
namespace {

TEST(PageTitles, FixedCaptionsAndSerialNumberedSteps) {
    // The serial number is padded to five digits, 9 giving 00009, and appears from the clock page
    // on but not on the completion page.
    const TitleContext serial9{9, VerificationKind::Primary, kNoReturnPage};
    EXPECT_EQ(PageTitle(kIntroPage, serial9), "Мастер поверки ВМ7.14");
    EXPECT_EQ(PageTitle(kStrengthPage, serial9), "Мастер поверки ВМ7.14 - Шаг 4");
    EXPECT_EQ(PageTitle(kInputCircuitsPage, serial9), "Мастер поверки ВМ7.14 - Шаг 5");
    EXPECT_EQ(PageTitle(kConnectionPage, serial9), "Мастер поверки ВМ7.14 - Шаг 6");
    EXPECT_EQ(PageTitle(kClockPage, serial9), "Мастер поверки ВМ7.14 - Шаг 7 (Зав.№00009)");
    EXPECT_EQ(PageTitle(kInstrumentsPage, serial9), "Мастер поверки ВМ7.14 - Шаг 11 (Зав.№00009)");
    EXPECT_EQ(PageTitle(kCompletionPage, serial9), "Мастер поверки ВМ7.14 - Завершение");
}

TEST(PageTitles, InstrumentsPageAfterFailedPrimaryCheckHasNoSerialNumber) {
    // A primary run with a return page set drops the number but keeps the space after the step. A
    // periodic run keeps the number even with a return page.
    EXPECT_EQ(PageTitle(kInstrumentsPage, {-1, VerificationKind::Primary, 2}),
              "Мастер поверки ВМ7.14 - Шаг 11 ");
    EXPECT_EQ(PageTitle(kInstrumentsPage, {123, VerificationKind::Periodic, 3}),
              "Мастер поверки ВМ7.14 - Шаг 11 (Зав.№00123)");
    // Only the instruments page drops the number.
    EXPECT_EQ(PageTitle(kDipsPage, {123, VerificationKind::Primary, 3}),
              "Мастер поверки ВМ7.14 - Шаг 10 (Зав.№00123)");
}

}  // namespace
}  // namespace tesmar
