/*
 * Reads and writes the recorder's three settings cells over the loader link as a chain of steps
 * driven by polling. Step waits while a request is under way; once it is done, its tag selects the
 * next step, which issues a request carrying the following tag. Reading runs from the model check
 * through the cells to showing the values. Write joins at kWriteSpeed, and that branch leads back
 * to the model check. `values_` serves both as the buffer of these requests and as what the view
 * receives.
 */
#include "linkset/flow/config_flow.h"

#include "linkset/flow/address_text.h"

namespace linkset {
namespace {

// Request tags: each names the step that runs once the request has finished.
enum Tag : int {
    kCheckModel = 0,
    kReadFrameMode = 1,
    kReadAddress = 2,
    kShowValues = 3,
    kWriteSpeed = 5,
    kWriteFrameMode = 6,
    kWriteAddress = 7,
    kReportWritten = 8,
    // Step has no case for this tag, so a connected link rests here until Write requests
    // something.
    kNothingToDo = 100,
};

constexpr std::uint8_t kVm714VersionCharacter = '2';

// One settings byte as the buffer a byte command reads into or writes from.
std::span<std::uint8_t> Buffer(std::uint8_t& cell) {
    // The span refers to the caller's byte, which must stay alive until the command is done; the
    // members of `values_` do.
    return {&cell, 1};
}

// 0 to 254 pass unchanged; -1 or 255 becomes kNoSelection.
std::uint8_t IndexOrNone(int index) {
    return index < 0 || index > 254 ? kNoSelection : static_cast<std::uint8_t>(index);
}

}  // namespace

ConfigFlow::ConfigFlow(LoaderLink& link, PortConnector& connector, ConfigView& view)
    : link_(link), connector_(connector), view_(view) {}

void ConfigFlow::Step() {
    const LinkState state = link_.State();
    if (state.mode != LinkMode::Connected) {
        view_.SetProgress(state.mode == LinkMode::Synchronising ? 20 : 0);
        ShowPortPanel();
        return;
    }
    if (!state.done) {
        return;
    }
    switch (state.tag) {
        case kCheckModel:
            view_.SetProgress(40);
            // Without an identification nothing is requested, and the next Step looks again.
            if (!state.identified) {
                break;
            }
            if (state.version[2] == kVm714VersionCharacter) {
                link_.Request(CommandType::ReadByte, kSpeedCell, Buffer(values_.speedIndex),
                              kReadFrameMode);
            } else if (!notVm714Open_) {
                // The link stays on this tag, so the box returns after each answer for as long
                // as the device is connected.
                notVm714Open_ = true;
                // The flag is set before this call because the view may answer inside it; set
                // afterwards, it would stay true and keep the box from returning.
                view_.ShowMessage(MakeMessage(MessageId::NotVm714),
                                  [this] { notVm714Open_ = false; });
            }
            break;
        case kReadFrameMode:
            view_.SetProgress(60);
            link_.Request(CommandType::ReadByte, kFrameModeCell, Buffer(values_.frameModeIndex),
                          kReadAddress);
            break;
        case kReadAddress:
            view_.SetProgress(80);
            link_.Request(CommandType::ReadByte, kModbusAddressCell, Buffer(values_.modbusAddress),
                          kShowValues);
            break;
        case kShowValues:
            view_.SetProgress(100);
            // Moves the link off kShowValues; otherwise the next Step would find the same finished
            // tag and report the values again.
            link_.Request(CommandType::Ping, 0, {}, kNothingToDo);
            ShowSettings();
            view_.SettingsRead(values_);
            break;
        case kWriteSpeed:
            link_.Request(CommandType::WriteByte, kSpeedCell, Buffer(values_.speedIndex),
                          kWriteFrameMode);
            break;
        case kWriteFrameMode:
            link_.Request(CommandType::WriteByte, kFrameModeCell, Buffer(values_.frameModeIndex),
                          kWriteAddress);
            break;
        case kWriteAddress:
            link_.Request(CommandType::WriteByte, kModbusAddressCell, Buffer(values_.modbusAddress),
                          kReportWritten);
            break;
        case kReportWritten:
            // Back to the model check: the three cells are read again at once.
            link_.Request(CommandType::Ping, 0, {}, kCheckModel);
            Say(MessageId::DataWritten);
            break;
        default:
            break;
    }
}

void ConfigFlow::ChoosePort(const PortEntry& port) {
    if (!connector_.Connect(port.devicePath)) {
        view_.ShowMessage(MakeMessage(MessageId::PortUnavailable, port.name), {});
    }
}

// True means the ping that starts the write chain was accepted, not that the cells are written;
// DataWritten announces that. A bad address is reported to the view, a busy or lost link only by
// returning false.
bool ConfigFlow::Write(int speedIndex, int frameModeIndex, std::string_view addressText) {
    const std::uint16_t address = AddressFromText(addressText);
    if (const auto problem = AddressProblem(address)) {
        Say(*problem);
        return false;
    }
    // The values are the link's buffers: touch them only while no command uses them.
    const LinkState state = link_.State();
    if (state.mode != LinkMode::Connected || !state.done) {
        return false;
    }
    values_ = {IndexOrNone(speedIndex), IndexOrNone(frameModeIndex),
               static_cast<std::uint8_t>(address)};
    return link_.Request(CommandType::Ping, 0, {}, kWriteSpeed);
}

// Step comes here on each pass without a connection; the flag passes only the first one on to the
// view.
void ConfigFlow::ShowPortPanel() {
    if (!portPanelShown_) {
        view_.ShowPortPanel();
        portPanelShown_ = true;
    }
}

// Acts only when the port panel was showing. The reading that follows a write on the same
// connection reaches the view through SettingsRead alone.
void ConfigFlow::ShowSettings() {
    if (portPanelShown_) {
        view_.ShowSettings(values_);
        portPanelShown_ = false;
    }
}

void ConfigFlow::Say(MessageId id) {
    view_.ShowMessage(MakeMessage(id), {});
}

}  // namespace linkset
