/*
 * Checks that a signal's state, set by its overall number, is read back by page and item, and that
 * numbers outside a page or the table do no harm.
 */
#include "tesmar/core/signal_state.h"

#include <gtest/gtest.h>

namespace tesmar {
namespace {

TEST(SignalStateTable, AnswersPerPageItemWithinThatPageOnly) {
    SignalStateTable table;
    EXPECT_FALSE(table.PageShown(SignalPage::Star));
    table.SetShown(SignalPage::Star);
    EXPECT_TRUE(table.PageShown(SignalPage::Star));
    EXPECT_FALSE(table.PageShown(SignalPage::Dips));

    // Signal 6 is item 0 of Star and signal 18 is item 0 of Dips.
    table.SetState(6, SignalState::Failed);
    table.SetState(18, SignalState::Passed);
    table.SetState(26, SignalState::Passed);  // no such signal: ignored
    table.SetState(-1, SignalState::Passed);

    struct Case {
        SignalPage page;
        int item;
        SignalState state;
    };
    // Dips was not shown, yet its state is still answered. Item 12 of Star would run on into
    // signal 18, which is Passed, so the item must be checked against its own page and not only
    // against the table.
    const Case cases[] = {{SignalPage::Star, 0, SignalState::Failed},
                          {SignalPage::Dips, 0, SignalState::Passed},
                          {SignalPage::Triangle, 0, SignalState::NotTested},
                          // Item 6 of the triangle page does not exist; it is not signal 6.
                          {SignalPage::Triangle, 6, SignalState::NotTested},
                          {SignalPage::Star, 12, SignalState::NotTested},
                          {SignalPage::Dips, 8, SignalState::NotTested},
                          {SignalPage::Dips, -1, SignalState::NotTested}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.ItemState(c.page, c.item), c.state)
            << "page " << static_cast<int>(c.page) << " item " << c.item;
    }
}

}  // namespace
}  // namespace tesmar
