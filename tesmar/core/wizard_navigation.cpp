/*
 * Works out which pages a move makes active, as a path whose last index becomes the current page.
 * Next and Back choose the path, Through builds a jump of two pages, and Land marks each page of
 * it as visited. The return page index lives outside and links a failed manual check with the
 * later way back.
 */
#include "tesmar/core/wizard_navigation.h"

namespace tesmar {

bool IsManualCheckPage(int page) {
    return page >= kClimatePage && page <= kInputCircuitsPage;
}

WizardNavigation::WizardNavigation(std::int32_t& returnPageIndex, const VerificationKind& kind)
    : returnPageIndex_(returnPageIndex), kind_(kind) {}

bool WizardNavigation::Visited(int page) const {
    return page >= 0 && page < kPageCount && visited_[static_cast<std::size_t>(page)];
}

std::vector<int> WizardNavigation::Start(int page) {
    return Land({page >= kIntroPage && page < kPageCount ? page : kIntroPage});
}

std::vector<int> WizardNavigation::Next(NextVerdict verdict) {
    if (verdict == NextVerdict::Stay || current_ >= kCompletionPage) {
        return {};
    }
    if (IsManualCheckPage(current_)) {
        if (verdict == NextVerdict::Fail) {
            // A recorder that failed a manual check is not connected: steps 6-10 are skipped.
            returnPageIndex_ = current_ + 1;
            // A failure on page 4 stores 5 and gives the path 10, 11.
            return Through(kDipsPage, +1);
        }
        returnPageIndex_ = kNoReturnPage;
        if (current_ == kInspectionPage && kind_ == VerificationKind::Periodic) {
            // Path 5, 6, so the Next checks of pages 3 to 5 are not made; Back answers with 3, 2.
            return Through(kInputCircuitsPage, +1);
        }
    }
    return Land({current_ + 1});
}

std::vector<int> WizardNavigation::Back() {
    if (current_ == kIntroPage) {
        return {};
    }
    if (current_ == kConnectionPage && kind_ == VerificationKind::Periodic) {
        return Through(kInsulationPage, -1);
    }
    if (current_ == kInstrumentsPage && returnPageIndex_ > kIntroPage &&
        returnPageIndex_ < kInstrumentsPage) {
        // With 5 stored, the path 5, 4 ends on the page that failed.
        return Through(returnPageIndex_, -1);
    }
    return Land({current_ - 1});
}

std::vector<int> WizardNavigation::Through(int intermediate, int step) {
    return Land({intermediate, intermediate + step});
}

std::vector<int> WizardNavigation::Land(std::vector<int> path) {
    for (const int page : path) {
        visited_[static_cast<std::size_t>(page)] = true;
    }
    current_ = path.back();
    return path;
}

}  // namespace tesmar
