#include "tesmar/journal_qt/wizard_journal_setting.h"

#include <QSettings>
#include <QString>

namespace tesmar {

std::optional<std::string> WizardJournalSetting() {
    // The wizard's program is "tesmar", and its settings are keyed by its executable's name.
    const QSettings settings(QStringLiteral("Kvirta"), QStringLiteral("tesmar"));
    const QString value = settings.value(QStringLiteral("journal")).toString();
    if (value.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value.toStdString();
}

JournalLocation ToolJournalLocation(const std::optional<std::string>& commandLine) {
    return ChooseJournalLocation(commandLine, WizardJournalSetting());
}

}  // namespace tesmar
