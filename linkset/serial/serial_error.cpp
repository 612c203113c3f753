/*
 * Turns a failure into the text the operator reads. The program's own error says which stage
 * failed, and the system's error number, if there is one, adds the reason after a colon. Reasons
 * come from a fixed Russian table and not from the system's messages, so the wording does not
 * depend on the locale.
 */
#include "linkset/serial/serial_error.h"

#include <cerrno>

namespace linkset {
namespace {

// The reasons a serial line commonly fails with; others keep only their number.
std::string_view ReasonOf(int systemError) {
    switch (systemError) {
        case ENOENT:
            return "нет такого устройства";
        case ENODEV:
        case ENXIO:
            return "устройство не подключено";
        case EACCES:
        case EPERM:
            return "нет доступа";
        case EBUSY:
            return "устройство занято";
        case EIO:
            return "ошибка ввода-вывода";
        case ENOTTY:
            return "устройство не является последовательным портом";
        case EINVAL:
            return "параметры не поддерживаются устройством";
        default:
            return "системная ошибка";
    }
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view ToText(SerialError error) {
    switch (error) {
        case SerialError::None:
            return "нет ошибки";
        case SerialError::BadParameters:
            return "параметры линии вне допустимых значений";
        case SerialError::CannotOpen:
            return "не удалось открыть устройство";
        case SerialError::InUse:
            return "устройство занято другой программой";
        case SerialError::CannotConfigure:
            return "устройство не принимает параметры линии";
        case SerialError::CannotStartReader:
            return "не удалось запустить поток чтения";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "неизвестная ошибка";
}

std::string SystemErrorText(int systemError) {
    if (systemError == 0) {
        return {};
    }
    // The number is kept because several codes share one reason: ENODEV and ENXIO read alike
    // without it.
    return std::string(ReasonOf(systemError)) + " (errno " + std::to_string(systemError) + ")";
}

// CannotOpen with 13 gives "не удалось открыть устройство: нет доступа (errno 13)"; with 0 the
// colon and reason are left out.
std::string Describe(SerialError error, int systemError) {
    std::string text(ToText(error));
    if (systemError != 0) {
        text += ": " + SystemErrorText(systemError);
    }
    return text;
}

}  // namespace linkset
