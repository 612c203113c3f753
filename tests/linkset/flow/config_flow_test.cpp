/*
 * Runs the configuration flow against a modelled loader and a view that records its calls, with
 * time advanced by hand. A test chooses a port, switches the model on and steps until the view
 * shows what it waits for; then it compares the recorded calls, the bytes sent and the model's
 * cells. Message boxes stay open until the test answers them, which lets it check what the flow
 * does meanwhile. The parser for the address text is tested separately at the end.
 */
#include "linkset/flow/config_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "linkset/flow/address_text.h"
#include "tests/linkset/support/model_link.h"

namespace linkset {
namespace {

using testing::ModelLink;

// Keeps the calls in the order they came. Both panels go into one list, so a test can check how
// they alternate.
class RecordingView : public ConfigView {
public:
    void SetProgress(int percent) override {
        // Repeats of the same percentage are dropped, so 0, 0, 20, 20, 40 is kept as 0, 20, 40 and
        // the result does not depend on the number of steps.
        if (progress.empty() || progress.back() != percent) {
            progress.push_back(percent);
        }
    }
    void ShowPortPanel() override { panels.push_back("port"); }
    // Records a refresh of the panel, whereas SettingsRead records a finished read. After
    // connecting and one write there are two reads but only one refresh.
    void ShowSettings(const SettingsValues& values) override {
        panels.push_back("settings");
        shown.push_back(values);
    }
    // The box stays open until the test answers it.
    void ShowMessage(const Message& message, std::function<void()> answered) override {
        messages.push_back(message);
        unanswered.push_back(std::move(answered));
    }
    void AnswerAll() {
        // The list is emptied before the callbacks run. A callback that opens another box then
        // adds to the new list and does not disturb the one being walked.
        for (auto& answered : std::exchange(unanswered, {})) {
            // A message may come without a callback, and calling an empty std::function would
            // throw.
            if (answered) {
                answered();
            }
        }
    }
    void SettingsRead(const SettingsValues& values) override { read.push_back(values); }

    std::vector<int> progress;
    std::vector<std::string> panels;
    std::vector<SettingsValues> shown;
    std::vector<SettingsValues> read;
    std::vector<Message> messages;
    std::vector<std::function<void()>> unanswered;
};

// The name is what messages show to the operator; the path is what the link opens.
const PortEntry kLine{"COM3", "/dev/ttyS2"};

class ConfigFlowTest : public ::testing::Test {
protected:
    // Each step is one turn of the link together with one Step of the flow.
    void StepFor(int steps) {
        for (int i = 0; i < steps; ++i) {
            link.TickAndStep([&] { flow.Step(); });
        }
    }
    template <typename Condition>
    bool StepUntil(Condition condition, int limit = 100) {
        // The condition is checked before each step, so one that already holds costs no steps. The
        // limit turns a flow that is stuck into a false result instead of an endless loop.
        for (int i = 0; i < limit && !condition(); ++i) {
            StepFor(1);
        }
        return condition();
    }
    bool ConnectAndShowSettings() {
        flow.ChoosePort(kLine);
        link.model.SwitchOn();
        // The count is taken first so that the helper also works for a second connection, when
        // older values are already in the list.
        const auto before = view.shown.size();
        return StepUntil([&] { return view.shown.size() > before; });
    }
    // The values are narrowed to a byte, so they must lie in 0..255.
    void SetCells(int speed, int mode, int address) {
        link.model.SetCell(kSpeedCell, std::uint8_t(speed));
        link.model.SetCell(kFrameModeCell, std::uint8_t(mode));
        link.model.SetCell(kModbusAddressCell, std::uint8_t(address));
    }
    std::vector<MessageId> MessageIds() const {
        std::vector<MessageId> ids;
        for (const auto& m : view.messages) {
            ids.push_back(m.id);
        }
        return ids;
    }

    ModelLink link;
    RecordingView view;
    // Members are built in the order of declaration, so the flow has to come after the link and
    // the view it is given.
    ConfigFlow flow{link, link, view};
};

TEST_F(ConfigFlowTest, ConnectsChecksTheModelReadsTheCellsAndShowsThem) {
    SetCells(5, 1, 7);
    // A step before a port is chosen already shows the port panel, which is why it comes first in
    // the list below.
    flow.Step();
    EXPECT_EQ(view.panels, std::vector<std::string>{"port"});
    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_EQ(link.connected, std::vector<std::string>{"/dev/ttyS2"});
    EXPECT_EQ(view.progress, (std::vector<int>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(view.panels, (std::vector<std::string>{"port", "settings"}));
    EXPECT_EQ(view.shown.back(), (SettingsValues{5, 1, 7}));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(ConfigFlowTest, WritesTheThreeCellsReportsAndReadsThemBackWithoutRefreshingThePanel) {
    SetCells(5, 1, 7);
    ASSERT_TRUE(ConnectAndShowSettings());
    // Drops the bytes of connecting and of the first read, so that only the write and its
    // read-back are examined below.
    link.sent.clear();
    ASSERT_TRUE(flow.Write(3, 2, "42"));
    EXPECT_FALSE(flow.Write(3, 2, "42")) << "a second click while writing does nothing";
    // The first entry came from connecting, so the second one marks the end of the read-back.
    ASSERT_TRUE(StepUntil([&] { return view.read.size() == 2; }));
    EXPECT_EQ(MessageIds(), std::vector<MessageId>{MessageId::DataWritten});
    EXPECT_EQ(view.messages[0].text, "Данные записаны");
    EXPECT_EQ(view.messages[0].caption, "Linkset");
    EXPECT_EQ(view.read.back(), (SettingsValues{3, 2, 42}));
    EXPECT_EQ(view.shown.size(), 1u) << "the panel keeps what the operator typed";
    EXPECT_EQ(link.model.Cell(kSpeedCell), 3);
    EXPECT_EQ(link.model.Cell(kFrameModeCell), 2);
    EXPECT_EQ(link.model.Cell(kModbusAddressCell), 42);

    // On the line: the three writes in order, then the three reads.
    std::vector<std::uint8_t> commands;
    for (std::size_t i = 0; i + 3 < link.sent.size(); ++i) {
        if (link.sent[i] == 'J' || link.sent[i] == 'I') {
            commands.insert(commands.end(), link.sent.begin() + i, link.sent.begin() + i + 4);
            i += 3;
        }
    }
    // 0x03FE is cell 1022, the speed; 0x03FF is 1023, the frame mode; 0x03FA is 1018, the address.
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{'J', 0x03, 0xFE, 3,   'J', 0x03, 0xFF, 2,
                                                   'J', 0x03, 0xFA, 42,  'I', 0x03, 0xFE, 'Z',
                                                   'I', 0x03, 0xFF, 'Z', 'I', 0x03, 0xFA, 'Z'}));
}

TEST_F(ConfigFlowTest, RefusesAddressesOutsideOneTo255WithAStopMessage) {
    struct Case {
        const char* text;
        std::optional<MessageId> message;
        std::uint8_t written;
    };
    // An empty text counts as zero and gets the same message as 000. The numbers next to each
    // limit are tried as well: 256 is refused and 255 is written.
    const Case cases[] = {
        {"000", MessageId::AddressZero, 0},
        {"", MessageId::AddressZero, 0},
        {"256", MessageId::AddressTooLarge, 0},
        {"999", MessageId::AddressTooLarge, 0},
        {"7", std::nullopt, 7},
        {"255", std::nullopt, 255},
    };
    SetCells(0, 0, 1);
    ASSERT_TRUE(ConnectAndShowSettings());
    for (const auto& c : cases) {
        view.messages.clear();
        // Write must return false exactly when it reports an error, so that the caller knows no
        // write is running.
        const bool started = flow.Write(0, 0, c.text);
        EXPECT_EQ(started, !c.message) << c.text;
        if (c.message) {
            ASSERT_EQ(view.messages.size(), 1u) << c.text;
            EXPECT_EQ(view.messages[0].id, *c.message);
            EXPECT_EQ(view.messages[0].caption, "");
            EXPECT_EQ(view.messages[0].icon, MessageIcon::Stop);
            continue;
        }
        // The count is compared with its value before the steps, because each accepted address
        // adds another read.
        const auto reads = view.read.size();
        ASSERT_TRUE(StepUntil([&] { return view.read.size() > reads; })) << c.text;
        EXPECT_EQ(link.model.Cell(kModbusAddressCell), c.written) << c.text;
    }
    EXPECT_EQ(MakeMessage(MessageId::AddressZero).text, "Адрес не может быть 0");
    EXPECT_EQ(MakeMessage(MessageId::AddressTooLarge).text, "Max адрес = 255");
}

TEST_F(ConfigFlowTest, EmptySelectionsWrite255) {
    SetCells(12, 1, 7);
    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_EQ(view.shown.back().speedIndex, 12);
    // -1 stands for no selection and becomes 255 when narrowed to a byte.
    ASSERT_TRUE(flow.Write(-1, -1, "7"));
    ASSERT_TRUE(StepUntil([&] { return view.read.size() == 2; }));
    EXPECT_EQ(link.model.Cell(kSpeedCell), 255);
    EXPECT_EQ(link.model.Cell(kFrameModeCell), 255);
}

TEST_F(ConfigFlowTest, OtherModelsAreRefusedWithoutReadingAnyCell) {
    struct Case {
        const char* version;
        bool vm714;
    };
    // Version character 3 "0" counts as "1" on loaders whose character 1 is "1".
    const Case cases[] = {
        {"1420", true}, {"2320", true}, {"1400", false}, {"2400", false}, {"1410", false}};
    for (const auto& c : cases) {
        // Each version gets its own link, view and flow, so nothing carries over from the case
        // before.
        ModelLink other({{std::uint8_t(c.version[0]), std::uint8_t(c.version[1]),
                          std::uint8_t(c.version[2]), std::uint8_t(c.version[3])},
                         504});
        RecordingView otherView;
        ConfigFlow otherFlow(other, other, otherView);
        otherFlow.ChoosePort(kLine);
        other.model.SwitchOn();
        // A fixed number of turns is run because a refused model gives no final event to wait for.
        // The boxes are answered in every turn; without that the message could not come back, as
        // is expected below.
        for (int i = 0; i < 40; ++i) {
            other.ticks.Fire();
            other.Pump(80);
            otherFlow.Step();
            otherView.AnswerAll();
        }
        const bool readCells = std::count(other.sent.begin(), other.sent.end(), 'I') > 0;
        EXPECT_EQ(readCells, c.vm714) << c.version;
        EXPECT_EQ(otherView.shown.size(), c.vm714 ? 1u : 0u) << c.version;
        if (!c.vm714) {
            ASSERT_FALSE(otherView.messages.empty()) << c.version;
            EXPECT_EQ(otherView.messages[0].text, "Подключенный прибор не ВМ7.14");
            EXPECT_EQ(otherView.messages[0].caption, "Linkset");
            EXPECT_EQ(otherView.messages[0].icon, MessageIcon::None);
            EXPECT_GT(otherView.messages.size(), 1u) << "it comes back while connected";
        }
    }
}

TEST_F(ConfigFlowTest, OneNotVm714BoxAtATimeWhileTheTimerKeepsRunning) {
    link.model.SetIdentity({{'2', '4', '0', '0'}, 504});
    flow.ChoosePort(kLine);
    link.model.SwitchOn();
    ASSERT_TRUE(StepUntil([&] { return !view.messages.empty(); }));
    // Nothing answers the box during these steps, so a second message here would mean that the
    // boxes pile up.
    StepFor(5);  // the step timer fires while the box is open
    EXPECT_EQ(view.messages.size(), 1u);
    view.AnswerAll();
    StepFor(1);
    EXPECT_EQ(view.messages.size(), 2u) << "it comes back once answered";
}

TEST_F(ConfigFlowTest, ReadsBackWhileDataWrittenIsStillOpen) {
    SetCells(5, 1, 7);
    ASSERT_TRUE(ConnectAndShowSettings());
    ASSERT_TRUE(flow.Write(3, 2, "42"));
    ASSERT_TRUE(StepUntil([&] { return !view.messages.empty(); }));
    ASSERT_EQ(view.unanswered.size(), 1u);
    // StepUntil never answers a box, so the read-back has to finish while the message is still
    // open.
    EXPECT_TRUE(StepUntil([&] { return view.read.size() == 2; }));
    EXPECT_EQ(view.read.back(), (SettingsValues{3, 2, 42}));
    EXPECT_EQ(view.unanswered.size(), 1u) << "the box was never answered";
}

TEST_F(ConfigFlowTest, UnavailablePortIsReportedWithItsName) {
    // The report comes from ChoosePort itself, without any step. The text carries the name COM5,
    // not the path that failed.
    flow.ChoosePort({"COM5", link.unavailablePath});
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "Порт  COM5  недоступен");
    EXPECT_EQ(view.messages[0].caption, "");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(link.State().mode, LinkMode::Idle);
}

TEST_F(ConfigFlowTest, PowerCycleShowsThePortPanelThenTheFreshValues) {
    SetCells(5, 1, 7);
    ASSERT_TRUE(ConnectAndShowSettings());
    link.model.SwitchOff();
    // Bytes already on their way are discarded, so nothing reaches the flow after the power is
    // off.
    link.DropInFlight();
    // The limit of 10 instead of 100 also checks that the loss is noticed soon.
    ASSERT_TRUE(StepUntil([&] { return view.panels.back() == "port"; }, 10));
    EXPECT_EQ(view.progress.back(), 0);
    // The cells change while the device is off, so values remembered from the first connection
    // would fail the check below.
    SetCells(6, 2, 9);
    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_EQ(view.shown.back(), (SettingsValues{6, 2, 9}));
    EXPECT_EQ(view.panels, (std::vector<std::string>{"port", "settings", "port", "settings"}));
}

TEST_F(ConfigFlowTest, WriteInterruptedByAFallbackIsDroppedSilently) {
    SetCells(5, 1, 7);
    ASSERT_TRUE(ConnectAndShowSettings());
    ASSERT_TRUE(flow.Write(3, 2, "42"));
    // The power goes off before any step after Write, so no cell has changed yet. After
    // reconnecting the cells still read 5, 1, 7 and no message appears, which shows that the write
    // is neither resumed nor reported.
    link.model.SwitchOff();
    link.DropInFlight();
    ASSERT_TRUE(StepUntil([&] { return view.panels.back() == "port"; }, 10));
    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.shown.back(), (SettingsValues{5, 1, 7}));
}

TEST(AddressFromTextTest, ReadsUpToFourDigits) {
    struct Case {
        const char* text;
        std::uint16_t value;
    };
    // Reading stops at the first character that is not a digit or after four digits: 12345 gives
    // 1234, 12a gives 12 and a12 gives 0. Four digits make at most 9999, which fits in 16 bits.
    const Case cases[] = {{"", 0},        {"000", 0},      {"7", 7},    {"007", 7}, {"255", 255},
                          {"9999", 9999}, {"12345", 1234}, {"12a", 12}, {"a12", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(AddressFromText(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace linkset
