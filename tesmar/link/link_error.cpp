/*
 * Turns link errors into the Russian text shown to the operator. LinkErrorText chooses the
 * sentence by code and fills in the fields that code uses, while SystemErrorText words a system
 * error number and appends the number itself.
 */
#include "tesmar/link/link_error.h"

#include <cerrno>

namespace tesmar {

namespace {

// The reasons a serial line commonly fails with; others keep only their number.
const char* SystemReason(int error) {
    // Errors that mean the same to the operator share a text. The number that SystemErrorText adds
    // still tells them apart, and also identifies those that reach the default: 110 reads
    // "системная ошибка (errno 110)".
    switch (error) {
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

LinkError MakeLinkError(LinkErrorCode code, long number, long limit) {
    // Detail and reason stay empty, so codes whose text quotes either of them need a LinkError
    // filled in directly.
    return {code, number, limit, {}, {}};
}

std::string LinkErrorText(const LinkError& error) {
    // There is no default label, so a compiler that checks enum switches can point out a new code
    // that lacks a text.
    switch (error.code) {
        case LinkErrorCode::None:
            return "";
        case LinkErrorCode::PortNotOpen:
            return "Порт не открыт";
        case LinkErrorCode::Timeout:
            return "Таймаут приема пакета";
        case LinkErrorCode::ChecksumError:
            return "Ошибка контрольной суммы пакета";
        case LinkErrorCode::WrongReply:
            return "Неверный ответ устройства";
        case LinkErrorCode::Exception:
            // This spelling is part of the text to be kept byte for byte; exception code 2 gives
            // "Modbus: Exeption 2".
            return "Modbus: Exeption " + std::to_string(error.number);
        case LinkErrorCode::BadLineSettings:
            return "Неверные параметры порта: \"" + error.detail +
                   "\" (ожидается ПОРТ,СКОРОСТЬ,N|E|O,7|8,1|2)";
        case LinkErrorCode::PortOpenFailed:
            return "Не удалось открыть порт " + error.detail + ": " + error.reason;
        case LinkErrorCode::LineSetupFailed:
            return "Порт " + error.detail + " не принимает параметры: " + error.reason;
        case LinkErrorCode::LineIoFailed:
            return "Ошибка обмена через порт: " + error.reason;
        case LinkErrorCode::BadAddress:
            // The range is written out here and must follow kMinAddress and kMaxAddress in the
            // client.
            return "Неверный Modbus адрес: " + std::to_string(error.number) +
                   " (допустимо от 1 до 255)";
        case LinkErrorCode::BadCount:
            // The limit is the one that applied to this call, which may be the size of the
            // caller's array and not that of the protocol.
            return "Неверное количество регистров: " + std::to_string(error.number) +
                   " (допустимо от 1 до " + std::to_string(error.limit) + ")";
        case LinkErrorCode::BadFunctionCode:
            return "Неизвестный код функции: " + std::to_string(error.number);
        case LinkErrorCode::BadRegister:
            return "Неверный адрес регистра или блока: " + std::to_string(error.number);
    }
    // Reached only by a value that is not one of the enumerators.
    return "";
}

std::string SystemErrorText(int error) {
    return std::string(SystemReason(error)) + " (errno " + std::to_string(error) + ")";
}

}  // namespace tesmar
