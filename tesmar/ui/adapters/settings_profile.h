#pragma once

#include <QSettings>
#include <QString>
#include <filesystem>

#include "tesmar/core/profile.h"

namespace tesmar {

// The wizard's persistent settings: organisation "Kvirta", below it the program's own key named
// after its executable, every value directly in that key (an INI file under the user's
// configuration folder on Linux).
class SettingsProfile final : public Profile {
public:
    // The running program's own key.
    SettingsProfile();
    explicit SettingsProfile(const QString& application);

    std::string GetString(const std::string& name, const std::string& fallback) const override;
    // Written through at once, so that a value survives whatever happens to the program later.
    void SetString(const std::string& name, const std::string& value) override;

    // Where the values are kept.
    QString Location() const { return settings_.fileName(); }

    // The program's own folder in the user's data folder (XDG data home), named as the key.
    static std::filesystem::path DataFolder();

    // The executable's file name without its extension.
    static QString ExecutableName();

private:
    QSettings settings_;
};

}  // namespace tesmar
