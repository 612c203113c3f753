/*
 * Takes a dip and an overvoltage through the dips page, from connection to written protocol. SetUp
 * must reach the page first, and Check then records and reads back one item. Both checks share one
 * session, so the record, list states and protocol examined at the end hold the results of both.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextBrowser>

#include "tesmar/protocol/html_text.h"
#include "tesmar/protocol/windows1251.h"
#include "tesmar/ui/pages/dips_page.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/e2e/wizard_session.h"
#include "tests/tesmar/ui/widgets/modal.h"

namespace tesmar::testing {
namespace {

constexpr int kDip80 = 1;          // signal 20: a dip of 80 %, 100 ms
constexpr int kOvervoltage13 = 5;  // signal 24: an overvoltage of 1.3, 40 ms

// The protocol is in Windows-1251 and the literals here are UTF-8, so the text is converted before
// the byte search.
bool Contains(const std::string& protocol, const std::string& utf8) {
    return protocol.find(HtmlToWindows1251(utf8)) != std::string::npos;
}

class WizardDipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.ConnectPeriodic()) << ::testing::PrintToString(s.prompts.Texts());
        page = s.WalkTo<CPage10>(kDipsPage);
        ASSERT_NE(page, nullptr);
    }

    SignalState Check(int item) {
        const SignalState state = s.CheckEvent(*page, item);
        // A check that ended early returns NotTested; the prompts printed here tell why. ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(page->StartButton()->isEnabled())
            << "no recording: " << ::testing::PrintToString(s.prompts.Texts());
        return state;
    }

    WizardSession s;
    CPage10* page = nullptr;
};

TEST_F(WizardDipsTest, ARecordedDipPassesAndAnOvervoltageMeasuredHighFails) {
    EXPECT_EQ(Check(kDip80), SignalState::Passed);
    EXPECT_EQ(page->List()->currentRow(), kDip80 + 1);

    // The error adds to the nominal factor: 1.3 + 0.05 = 1.35, the extreme expected below.
    s.Control("error overvoltage 0.05");
    EXPECT_EQ(Check(kOvervoltage13), SignalState::Failed);
    EXPECT_TRUE(s.prompts.shown.empty()) << ::testing::PrintToString(s.prompts.Texts());
    EXPECT_NEAR(s.record.EventLevel(kFirstEventSignal + kDip80).extreme, 80.0, 0.05);
    EXPECT_NEAR(s.record.EventLevel(kFirstEventSignal + kOvervoltage13).extreme, 1.35, 0.005);
    EXPECT_NEAR(s.record.EventDuration(kFirstEventSignal + kOvervoltage13).extreme, 40.0, 10.0);

    // The result window shows the failed factor highlighted.
    QString results;
    // Set up before the double click, because a modal window holds up that call until the handler
    // closes it.
    WhenModalShows([&results](QWidget* window) {
        results = window->findChild<QTextBrowser*>()->toHtml();
        window->close();
    });
    emit page->List()->itemDoubleClicked(page->List()->item(kOvervoltage13));
    EXPECT_TRUE(results.contains("1.350")) << results.toStdString();

    const std::string protocol = s.InterimProtocol();
    EXPECT_TRUE(Contains(protocol, "при измерении глубины провала напряжения"));
    EXPECT_TRUE(Contains(protocol, "соответствуют требованиям ТУ"));
    EXPECT_TRUE(Contains(protocol, "не соответствуют требованиям ТУ"));
    EXPECT_NE(protocol.find(kHighlightOpen), std::string::npos);
}

}  // namespace
}  // namespace tesmar::testing
