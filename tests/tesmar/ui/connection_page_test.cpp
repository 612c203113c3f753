/*
 * Checks the connection page against the in-memory recorder: which port, rate and address it
 * offers, which line it opens on Next, and what it stores afterwards. The fixture fills the
 * profile, the port list and the recorder's serial number before the sheet opens, since the page
 * takes its choices from them, and then walks to the page. A test then changes a choice or the
 * recorder, presses Next and looks at the page reached, the title and recorder.openedWith. The
 * resumed case builds its own harness, because its kept progress has to be there before the sheet
 * opens.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "tesmar/link/serial_ports.h"
#include "tesmar/recorder/recorder_connection.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/ui/pages/connection_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;

// Gets into the page's port list through the environment variable, so no real port is needed.
constexpr const char* kLine = "/tmp/recorder-line-of-this-test";

class ConnectionPageTest : public ::testing::Test {
protected:
    // Runs before SetUp opens the sheet. The opening is left to SetUp because the fatal ASSERT
    // macros cannot be used in a constructor.
    ConnectionPageTest() {
        qputenv(kExtraPortsVariable, kLine);
        h.profile.values = {{"BitRate", "9600"}, {"ComPort", kLine}, {"ModbusAddress", "7"}};
        SetSerialNumber(7);
    }

    void SetUp() override {
        ASSERT_TRUE(h.sheet->Open());
        ASSERT_TRUE(h.ReachConnectionPageOfAPeriodicRun());
        page = h.Current<CPage6>();
        ASSERT_NE(page, nullptr);
    }

    // The recorder tells its serial number in two places, which have to agree. The registers hold
    // it as two 16-bit halves, high one first: 70000 is 1 * 65536 + 4464, so they get 1 and 4464.
    void SetSerialNumber(std::int32_t serial) {
        h.recorder.identification[kIdentSerialNumberIndex] = serial;
        h.recorder.registers[kRegSerialNumber] = serial >> 16;
        h.recorder.registers[kRegSerialNumber + 1] = serial & 0xFFFF;
    }

    testing::SheetHarness h;
    // Points at a page of h.sheet; the tests that reset the sheet do not use it afterwards.
    CPage6* page = nullptr;
};

TEST_F(ConnectionPageTest, ConnectsWithTheStoredChoicesAndGoesOnToTheClock) {
    EXPECT_EQ(page->AddressList()->currentText(), "7");
    EXPECT_EQ(page->AddressList()->count(), 255);
    // Ports from the environment variable come last, after whatever ports the machine itself has.
    EXPECT_EQ(page->PortList()->itemText(page->PortList()->count() - 1), kLine);
    EXPECT_EQ(page->PortList()->currentText(), kLine);
    EXPECT_EQ(page->BitRateList()->currentText(), "9600");

    h.sheet->NextButton()->click();
    // The 7 near the end is not the Modbus address: the resumed test connects with address 9 and
    // the string ends the same way.
    EXPECT_THAT(h.recorder.openedWith, ElementsAre(std::string(kLine) + ",9600,E,7,2"));
    EXPECT_EQ(h.record.modbusAddress, 7);
    EXPECT_EQ(h.sheet->CurrentIndex(), kClockPage);
    // The title pads the serial number to five digits, so 7 shows as 00007 and 70000 as it is.
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14 - Шаг 7 (Зав.№00007)");
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(ConnectionPageTest, SimulatorGoesOnWithoutTakingOverWhatWasTyped) {
    h.record.simulator = true;
    page->AddressList()->setEditText("42");
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kClockPage);
    EXPECT_TRUE(h.recorder.openedWith.empty());
    // Destroying the sheet is what writes the profile, so only now can it be seen that the typed
    // 42 was not taken over.
    h.sheet.reset();
    EXPECT_EQ(h.profile.values["ModbusAddress"], "7");
}

TEST_F(ConnectionPageTest, FailedConnectionKeepsTheOperatorOnThePage) {
    h.recorder.portOpen = false;
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kConnectionPage);
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextPortBusy));
    // Next must be usable again, so that the operator can free the port and try once more.
    EXPECT_TRUE(h.sheet->NextButton()->isEnabled());
}

TEST_F(ConnectionPageTest, AnotherRecorderResetsTheShownListsAndRetitlesTheSteps) {
    // Passing the connection page on the way makes serial number 7 the known recorder, which the
    // later 70000 then differs from.
    ASSERT_TRUE(h.NextUntil(kTrianglePage));
    auto* signalList = h.sheet->Page(kTrianglePage)->findChild<QListWidget*>();
    ASSERT_NE(signalList, nullptr);
    // A row other than the first, so that the reset to row 0 at the end can be told from a list
    // never touched.
    signalList->setCurrentRow(3);
    h.sheet->BackButton()->click();
    h.sheet->BackButton()->click();
    ASSERT_EQ(h.sheet->CurrentIndex(), kConnectionPage);

    SetSerialNumber(70000);
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14 - Шаг 7 (Зав.№70000)");
    // The list shows the reset states as soon as its page is shown again.
    ASSERT_TRUE(h.NextUntil(kTrianglePage));
    EXPECT_EQ(signalList->currentRow(), 0);
}

TEST_F(ConnectionPageTest, ChoicesAreStoredWhenTheWizardCloses) {
    page->BitRateList()->setCurrentText("57600");
    page->AddressList()->setEditText("12");  // typed, but neither Next nor another choice follows
    h.sheet.reset();
    // The rate picked from the list is stored, while the typed address 12 was never confirmed and
    // leaves the old 7.
    EXPECT_EQ(h.profile.values.at("BitRate"), "57600");
    EXPECT_EQ(h.profile.values.at("ComPort"), kLine);
    EXPECT_EQ(h.profile.values.at("ModbusAddress"), "7");
}

// A verification carried on past the connection offers the line it was connected through, not
// the profile's (written only at an orderly end); its port only while that port is there. The
// line connected through is kept with the verification.
TEST(ConnectionPageResumed, OffersTheLineInUseAndKeepsTheOneConnectedThrough) {
    constexpr const char* kOtherLine = "/tmp/recorder-line-in-use";
    // The variable takes several ports, separated by colons.
    qputenv(kExtraPortsVariable, QByteArray(kLine) + ":" + kOtherLine);
    for (const bool portThere : {true, false}) {
        SCOPED_TRACE(portThere ? "port there" : "port gone");
        testing::SheetHarness h;
        h.profile.values = {{"BitRate", "9600"}, {"ComPort", kLine}, {"ModbusAddress", "7"}};
        h.record.kind = VerificationKind::Periodic;
        // "/tmp/unplugged" is not in the variable, so that run has to fall back to the profile's
        // port. The rate 57600 and address 9 still come from the line in use, not from the
        // profile's 9600 and 7.
        const LineInUse line{portThere ? kOtherLine : "/tmp/unplugged", "57600", "9"};
        h.KeepProgress({kConnectionPage, h.clock.Now(), std::nullopt, line});
        ASSERT_TRUE(h.sheet->Open(kConnectionPage));
        auto* page = h.Current<CPage6>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PortList()->currentText(), portThere ? kOtherLine : kLine);
        EXPECT_EQ(page->BitRateList()->currentText(), "57600");
        EXPECT_EQ(page->AddressList()->currentText(), "9");

        // Fills the same two places as SetSerialNumber, which this test lacks because it does not
        // use the fixture.
        h.recorder.identification[kIdentSerialNumberIndex] = 9;
        h.recorder.registers[kRegSerialNumber] = 0;
        h.recorder.registers[kRegSerialNumber + 1] = 9;
        h.sheet->NextButton()->click();
        EXPECT_EQ(h.sheet->CurrentIndex(), kClockPage);
        EXPECT_THAT(h.recorder.openedWith,
                    ElementsAre(std::string(portThere ? kOtherLine : kLine) + ",57600,E,7,2"));
        // Read back from disk to see what a later start would find. With the port gone, the line
        // kept is the one really connected through, not the unplugged one.
        const VerificationInProgress kept =
            ParseProgressFile(testing::ReadBytes(h.progressFile->Path()));
        EXPECT_EQ(kept.line, (LineInUse{portThere ? kOtherLine : kLine, "57600", "9"}));
    }
    // The environment belongs to the whole process, so the single-port list is put back for tests
    // that run later.
    qputenv(kExtraPortsVariable, kLine);
}

}  // namespace
}  // namespace tesmar
