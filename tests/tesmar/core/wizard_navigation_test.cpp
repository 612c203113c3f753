/*
 * Checks the route through the wizard's pages. Next and Back return the pages made active on the
 * way, the last being the one landed on, and an empty path means no move. The navigator shares two
 * variables with its owner: it reads the verification kind, and it both reads and writes the
 * return page. A failed manual check jumps ahead to the instruments page, and the return page lets
 * Back find the way to the failed check.
 */
#include "tesmar/core/wizard_navigation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tesmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class WizardNavigationTest : public ::testing::Test {
protected:
    // Walks forward from the intro page with every check passing until `page` is current.
    void PassUntil(int page) {
        nav.Start();
        // An empty path ends the loop, so a page the route never lands on, such as page 3 in a
        // periodic run, fails here instead of looping forever. The assertion leaves only this
        // helper, not the calling test.
        while (nav.Current() != page) {
            ASSERT_FALSE(nav.Next(NextVerdict::Pass).empty());
        }
    }

    // Both variables must be declared before nav, which is built from them and must see later
    // changes made by the tests.
    int returnPage = kNoReturnPage;
    VerificationKind kind = VerificationKind::Primary;
    WizardNavigation nav{returnPage, kind};
};

TEST_F(WizardNavigationTest, PrimaryVerificationVisitsEveryPageInOrder) {
    EXPECT_THAT(nav.Start(), ElementsAre(kIntroPage));
    std::vector<int> landed{nav.Current()};
    while (nav.Current() != kCompletionPage) {
        const auto path = nav.Next(NextVerdict::Pass);
        ASSERT_EQ(path.size(), 1u);
        landed.push_back(path.back());
    }
    EXPECT_THAT(landed, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    EXPECT_EQ(returnPage, kNoReturnPage);
    EXPECT_THAT(nav.Next(NextVerdict::Pass), IsEmpty()) << "nothing after the completion page";
}

TEST_F(WizardNavigationTest, FailedCheckJumpsThroughDipsPageAndBackReturnsToTheFailingPage) {
    for (const int failing :
         {kClimatePage, kInspectionPage, kInsulationPage, kStrengthPage, kInputCircuitsPage}) {
        SCOPED_TRACE(failing);
        returnPage = kNoReturnPage;
        // A new navigator for each page, since visited pages from an earlier round would spoil the
        // checks below.
        WizardNavigation fresh{returnPage, kind};
        fresh.Start();
        while (fresh.Current() != failing) {
            fresh.Next(NextVerdict::Pass);
        }
        EXPECT_THAT(fresh.Next(NextVerdict::Fail), ElementsAre(kDipsPage, kInstrumentsPage));
        // The page after the failing one is stored: a failure on page 4 stores 5, and Back then
        // goes through 5 to land on 4.
        EXPECT_EQ(returnPage, failing + 1);
        EXPECT_TRUE(fresh.Visited(kDipsPage));
        EXPECT_FALSE(fresh.Visited(kConnectionPage)) << "steps 6-9 are skipped";

        EXPECT_THAT(fresh.Back(), ElementsAre(failing + 1, failing));
        EXPECT_EQ(fresh.Current(), failing);
        // A corrected entry passes and forgets the failure.
        fresh.Next(NextVerdict::Pass);
        EXPECT_EQ(returnPage, kNoReturnPage);
        EXPECT_EQ(fresh.Current(), failing + 1);
    }
}

TEST_F(WizardNavigationTest, StayKeepsThePageAndTheReturnIndex) {
    PassUntil(kInsulationPage);
    // Set by hand so that a Stay which wrongly cleared the return page would show; a passed check
    // does clear it.
    returnPage = 4;
    EXPECT_THAT(nav.Next(NextVerdict::Stay), IsEmpty());
    EXPECT_EQ(nav.Current(), kInsulationPage);
    EXPECT_EQ(returnPage, 4);
}

TEST_F(WizardNavigationTest, PeriodicSkipsStepsThreeToFiveBothWays) {
    kind = VerificationKind::Periodic;
    nav.Start();
    std::vector<int> landed{nav.Current()};
    for (int i = 0; i < 4; ++i) {
        landed.push_back(nav.Next(NextVerdict::Pass).back());
    }
    EXPECT_THAT(landed, ElementsAre(0, 1, 2, 6, 7));
    // The jump from page 2 to page 6 goes through page 5, which therefore counts as visited
    // although the user never lands there.
    EXPECT_TRUE(nav.Visited(kInputCircuitsPage)) << "made active on the way";
    EXPECT_FALSE(nav.Visited(kInsulationPage));

    nav.Back();
    EXPECT_EQ(nav.Current(), kConnectionPage);
    // The way back is not the mirror of the way forward: it goes through page 3 and not page 5.
    EXPECT_THAT(nav.Back(), ElementsAre(kInsulationPage, kInspectionPage));
}

TEST_F(WizardNavigationTest, PeriodicInspectionRefusedStillJumpsToInstruments) {
    kind = VerificationKind::Periodic;
    PassUntil(kInspectionPage);
    // The failure jump takes precedence over the periodic skip to the connection page.
    EXPECT_THAT(nav.Next(NextVerdict::Fail), ElementsAre(kDipsPage, kInstrumentsPage));
    EXPECT_EQ(returnPage, kInspectionPage + 1);
}

TEST_F(WizardNavigationTest, BackFromInstrumentsWithoutFailureGoesToDipsPage) {
    PassUntil(kInstrumentsPage);
    EXPECT_THAT(nav.Back(), ElementsAre(kDipsPage));
}

TEST_F(WizardNavigationTest, BackOnPrimaryConnectionPageAndOnIntroPage) {
    PassUntil(kConnectionPage);
    EXPECT_THAT(nav.Back(), ElementsAre(kInputCircuitsPage));
    nav.Start();
    EXPECT_THAT(nav.Back(), IsEmpty());
    EXPECT_EQ(nav.Current(), kIntroPage);
}

TEST_F(WizardNavigationTest, ChoosingTheKindLateChangesTheRoute) {
    PassUntil(kClimatePage);
    nav.Back();
    // Changed after nav was built and had already moved, so the kind must be read at each step and
    // not remembered from the start.
    kind = VerificationKind::Periodic;
    nav.Next(NextVerdict::Pass);
    nav.Next(NextVerdict::Pass);
    EXPECT_EQ(nav.Next(NextVerdict::Pass).back(), kConnectionPage);
}

TEST(ManualCheckPages, AreStepsOneToFive) {
    for (int page = 0; page < kPageCount; ++page) {
        EXPECT_EQ(IsManualCheckPage(page), page >= 1 && page <= 5) << page;
    }
}

}  // namespace
}  // namespace tesmar
