// Reads and changes the recorder's serial-port settings through its loader.
#include <QApplication>
#include <cstdlib>

#include "linkset/loader/loader_port.h"
#include "linkset/ui/config_dialog.h"
#include "linkset/ui/message_boxes.h"
#include "linkset/ui/qt_tick_source.h"

int main(int argc, char** argv) {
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
