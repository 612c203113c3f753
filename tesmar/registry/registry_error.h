#pragma once

#include <stdexcept>

namespace tesmar {

// A value the upload file cannot be made from; the message names the field (and, once the
// caller has added it, the file) it comes from.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tesmar
