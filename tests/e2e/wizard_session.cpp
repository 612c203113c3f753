#include "tests/e2e/wizard_session.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>
#include <iterator>

#include "tesmar/link/serial_ports.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/intro_page.h"

namespace tesmar::testing {

namespace {

constexpr int kPeriodic = 1;  // the intro page's kind list: primary, periodic

}  // namespace

WizardSession::WizardSession(const std::vector<std::string>& emulatorOptions)
    : emulator([&] {
          std::vector<std::string> options{"--address", "1", "--framing", "ascii"};
          options.insert(options.end(), emulatorOptions.begin(), emulatorOptions.end());
          return options;
      }()),
      context{record,
              results,
              prompts,
              profile,
              clock,
              &server,
              ProtocolEnvironment{folder.path().toStdString(), clock, prompts, shell}} {
    // The connection page offers the emulator's line and starts on it.
    qputenv(kExtraPortsVariable, QByteArray::fromStdString(emulator.Line()));
    profile.values = {{"BitRate", "115200"}, {"ComPort", emulator.Line()}, {"ModbusAddress", "1"}};
    prompts.passwords = {kPassword};
    sheet = std::make_unique<CTesmarSheet>(context);
    sheet->Open();
}

WizardSession::~WizardSession() {
    // The sheet goes before the server it talks through.
    sheet.reset();
}

bool WizardSession::ConnectPeriodic() {
    if (!emulator.Started()) {
        return false;
    }
    Current<CIntroPage>()->KindList()->setCurrentIndex(kPeriodic);
    sheet->NextButton()->click();
    sheet->NextButton()->click();
    Current<CPage2>()->YesButton()->click();
    sheet->NextButton()->click();
    if (sheet->CurrentIndex() != kConnectionPage) {
        return false;
    }
    sheet->NextButton()->click();
    return sheet->CurrentIndex() == kClockPage && record.serialNumber > 0;
}

bool WizardSession::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::string WizardSession::InterimProtocol() const {
    std::ifstream file(ProtocolFolder(folder.path().toStdString()) / InterimProtocolFileName(),
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace tesmar::testing
