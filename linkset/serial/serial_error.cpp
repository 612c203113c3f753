#include "linkset/serial/serial_error.h"

namespace linkset {

std::string_view ToText(SerialError error) {
    switch (error) {
        case SerialError::None:
            return "no error";
        case SerialError::BadParameters:
            return "line parameters out of range";
        case SerialError::CannotOpen:
            return "the device cannot be opened";
        case SerialError::InUse:
            return "the device is in use by another program";
        case SerialError::CannotConfigure:
            return "the device does not accept the line parameters";
        case SerialError::CannotStartReader:
            return "the reader thread cannot be started";
    }
    return "unknown error";
}

}  // namespace linkset
