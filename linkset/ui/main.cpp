// Reads and changes the recorder's serial-port settings through its loader.
#include <QApplication>
#include <cstdlib>

#include "linkset/loader/loader_port.h"
#include "linkset/ui/config_dialog.h"
#include "linkset/ui/message_boxes.h"
#include "linkset/ui/qt_tick_source.h"

#include "program_info.h"

namespace {

constexpr const char* kUsage =
    "usage: linkset [Qt options]\n\n"
    "Reads and changes the recorder's serial-port speed, frame mode and Modbus address through\n"
    "its loader. Lines beyond COM1..COM8 and the adapters found are offered from\n"
    "LINKSET_EXTRA_PORTS (paths separated by colons).\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, kUsage)) {
        return *answered;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Linkset");
    linkset::QtTickSource linkTicks;
    linkset::QtTickSource stepTicks;
    linkset::QtMessageBoxes messages;
    linkset::LoaderPort port(linkTicks);
    // Lines beyond COM1..COM8 and the adapters found: a pseudo-terminal of the loader emulator,
    // for example.
    const char* extra = std::getenv("LINKSET_EXTRA_PORTS");
    linkset::ConfigDialog dialog(
        {port.Link(), port, stepTicks, messages, linkset::ListPorts("/dev", extra ? extra : "")});
    messages.SetParent(&dialog);
    dialog.exec();
    return 0;
}
