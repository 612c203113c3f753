#pragma once

#include <array>
#include <vector>

#include "tesmar/core/verification_record.h"

namespace tesmar {

// Wizard indices of the thirteen pages, in wizard order (step 4 stands before step 5).
enum WizardIndex : int {
    kIntroPage = 0,
    kClimatePage = 1,
    kInspectionPage = 2,
    kInsulationPage = 3,
    kStrengthPage = 4,
    kInputCircuitsPage = 5,
    kConnectionPage = 6,
    kClockPage = 7,
    kTrianglePage = 8,
    kStarPage = 9,
    kDipsPage = 10,
    kInstrumentsPage = 11,
    kCompletionPage = 12,
};
inline constexpr int kPageCount = 13;

// Return page index while no manual check has failed.
inline constexpr int kNoReturnPage = -1;

// How a page's Next handler ended.
enum class NextVerdict {
    Stay,  // refused: the operator corrects an entry
    Pass,  // the check passed (pages without a check always pass)
    Fail,  // a manual check failed: the verification goes on at the instruments page
};

// Where the operator is in the wizard and which page the wizard makes active on a move.
// The sheet carries the moves out: every index of a returned path is made active in turn
// (its window created on its first visit), the last one is where the operator lands. The
// jumps go through an intermediate page, so that page's activation handlers run as well.
class WizardNavigation {
public:
    // The return page index and the kind of verification belong to the verification record;
    // the model keeps the index up to date as manual checks pass or fail.
    WizardNavigation(std::int32_t& returnPageIndex, const VerificationKind& kind);

    int Current() const { return current_; }
    bool Visited(int page) const;

    // Opens the wizard on the intro page, or on `page` when a verification is carried on.
    std::vector<int> Start(int page = kIntroPage);
    // The current page's Next handler answered `verdict`; empty path: the operator stays.
    std::vector<int> Next(NextVerdict verdict);
    std::vector<int> Back();

private:
    std::vector<int> Through(int intermediate, int step);
    std::vector<int> Land(std::vector<int> path);

    std::int32_t& returnPageIndex_;
    const VerificationKind& kind_;
    int current_ = kIntroPage;
    std::array<bool, kPageCount> visited_{};
};

// Pages whose Next runs a manual check that can send the operator to the instruments page.
bool IsManualCheckPage(int page);

}  // namespace tesmar
