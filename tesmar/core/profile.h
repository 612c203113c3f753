#pragma once

#include <string>

namespace tesmar {

// The program's persistent settings (QSettings in the Qt layer, a map in tests).
class Profile {
public:
    virtual ~Profile() = default;
    virtual std::string GetString(const std::string& name, const std::string& fallback) const = 0;
    virtual void SetString(const std::string& name, const std::string& value) = 0;
};

}  // namespace tesmar
