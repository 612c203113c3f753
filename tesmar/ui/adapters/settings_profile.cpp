/*
 * Keeps named strings in QSettings and works out a data folder, both placed under the organisation
 * and, by default, the executable's name, so a renamed executable gets its own settings and
 * folder.
 */
#include "tesmar/ui/adapters/settings_profile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>

namespace tesmar {

namespace {

constexpr const char* kOrganisation = "Kvirta";

}  // namespace

SettingsProfile::SettingsProfile() : SettingsProfile(ExecutableName()) {}

SettingsProfile::SettingsProfile(const QString& application)
    : settings_(QString::fromLatin1(kOrganisation), application) {}

QString SettingsProfile::ExecutableName() {
    // Drops only the last suffix: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

std::filesystem::path SettingsProfile::DataFolder() {
    // The generic location carries no application name, so both parts are appended here. The
    // folder is not created.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(data.toStdString()) / kOrganisation /
           ExecutableName().toStdString();
}

std::string SettingsProfile::GetString(const std::string& name, const std::string& fallback) const {
    const QString key = QString::fromStdString(name);
    // A stored empty string counts as present and is returned instead of the fallback.
    if (!settings_.contains(key)) {
        return fallback;
    }
    return settings_.value(key).toString().toStdString();
}

void SettingsProfile::SetString(const std::string& name, const std::string& value) {
    settings_.setValue(QString::fromStdString(name), QString::fromStdString(value));
    settings_.sync();
}

}  // namespace tesmar
