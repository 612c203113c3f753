#pragma once

#include <string>

namespace tesmar {

// Every way a call to the recorder line can fail. The first five texts are the server's own and
// the wizard compares some of them verbatim; keep them byte for byte.
enum class LinkErrorCode {
    None,
    PortNotOpen,      // "Порт не открыт"
    Timeout,          // "Таймаут приема пакета"
    ChecksumError,    // "Ошибка контрольной суммы пакета"
    WrongReply,       // "Неверный ответ устройства"
    Exception,        // "Modbus: Exeption n", number = n
    BadLineSettings,  // detail = the text given
    PortOpenFailed,   // detail = device path, reason = system's text
    LineSetupFailed,  // detail = device path, reason = what the device refused
    LineIoFailed,     // reason = system's text
    BadAddress,       // number = the address
    BadCount,         // number = the count, limit = the largest allowed
    BadFunctionCode,  // number = the server's function code
    BadRegister,      // number = the register, block or offset
};

struct LinkError {
    LinkErrorCode code = LinkErrorCode::None;
    long number = 0;
    long limit = 0;
    std::string detail;
    std::string reason;
};

// An error that needs no texts of its own.
LinkError MakeLinkError(LinkErrorCode code, long number = 0, long limit = 0);

std::string LinkErrorText(const LinkError& error);

// A system error number as the operator reads it, in Russian, with the number kept for the log
// ("нет доступа (errno 13)"); the reason of PortOpenFailed, LineSetupFailed and LineIoFailed.
std::string SystemErrorText(int error);

}  // namespace tesmar
