#pragma once

#include <string>

namespace linkset {

// Opens the loader's line on a chosen device and starts or stops the link accordingly.
class PortConnector {
public:
    virtual ~PortConnector() = default;
    virtual bool Connect(const std::string& devicePath) = 0;
};

}  // namespace linkset
