/*
 * Turns a message identifier into what the operator sees: one switch picks the text and one of two
 * helpers, which set caption and icon together.
 */
#include "linkset/flow/messages.h"

namespace linkset {
namespace {

Message Information(MessageId id, std::string text) {
    return {id, std::move(text), std::string(kProgramName), MessageIcon::None};
}

Message Error(MessageId id, std::string text) {
    return {id, std::move(text), std::string(), MessageIcon::Stop};
}

}  // namespace

Message MakeMessage(MessageId id, std::string_view portName) {
    switch (id) {
        case MessageId::NotVm714:
            return Information(id, "Подключенный прибор не ВМ7.14");
        case MessageId::DataWritten:
            return Information(id, "Данные записаны");
        case MessageId::AddressTooLarge:
            return Error(id, "Max адрес = 255");
        case MessageId::AddressZero:
            return Error(id, "Адрес не может быть 0");
        case MessageId::PortUnavailable:
            return Error(id, "Порт  " + std::string(portName) + "  недоступен");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enum switches can report an unhandled identifier.
    return Error(id, std::string());
}

}  // namespace linkset
