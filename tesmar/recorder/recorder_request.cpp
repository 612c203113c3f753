/*
 * Builds exchanges as plain data and carries them out. The factories fill only the fields their
 * kind uses, and Execute picks the matching server call by kind, then returns the values or the
 * error in a Reply. Failures travel in the reply, so callers must check Ok before using the
 * values.
 */
#include "tesmar/recorder/recorder_request.h"

#include <utility>

namespace tesmar {

Request Request::OpenPort(std::string settings) {
    Request request;
    request.kind = Kind::OpenPort;
    request.settings = std::move(settings);
    return request;
}

Request Request::Trace(int level) {
    Request request;
    request.kind = Kind::Trace;
    request.traceLevel = level;
    return request;
}

Request Request::Read(int address, int reg, int count) {
    Request request;
    request.kind = Kind::ReadRegisters;
    request.address = address;
    request.reg = reg;
    request.count = count;
    // Room for the answer is made here, since Execute hands the server an array copied from this
    // one.
    request.values = RegisterArray(static_cast<std::size_t>(count));
    return request;
}

Request Request::Identify(int address) {
    Request request;
    request.kind = Kind::Identify;
    request.address = address;
    return request;
}

Request Request::Registers(int address, int code, int reg, RegisterArray values) {
    Request request;
    request.kind = Kind::RegisterRequest;
    request.address = address;
    request.code = code;
    request.reg = reg;
    // Taking the count from the array keeps the two in agreement; it must be read before the array
    // is moved away.
    request.count = static_cast<int>(values.Size());
    request.values = std::move(values);
    return request;
}

Request Request::Block(int address, int code, int block, int offset, RegisterArray values) {
    Request request;
    request.kind = Kind::BlockRequest;
    request.address = address;
    request.code = code;
    request.block = block;
    // The offset travels in reg, and Execute passes it on from there.
    request.reg = offset;
    request.count = static_cast<int>(values.Size());
    request.values = std::move(values);
    return request;
}

Reply Execute(ModbusServer& server, const Request& request) {
    Reply reply;
    // The server writes its answer over this copy, so the request stays unchanged. After a failure
    // the values may still be those sent, not an answer.
    reply.values = request.values;
    int answered = 1;
    switch (request.kind) {
        case Request::Kind::OpenPort:
            answered = server.OpenPort(request.settings);
            break;
        case Request::Kind::Trace:
            server.SetTrace(request.traceLevel);
            // Setting the trace level gives no result to check, so the reply goes back without an
            // error.
            return reply;
        case Request::Kind::ReadRegisters:
            answered =
                server.ReadRegisters(request.address, request.reg, request.count, reply.values);
            break;
        case Request::Kind::Identify:
            answered = server.Identify(request.address, reply.identification);
            break;
        case Request::Kind::RegisterRequest:
            answered = server.RegisterRequest(request.address, request.code, request.reg,
                                              request.count, reply.values);
            break;
        case Request::Kind::BlockRequest:
            answered = server.BlockRequest(request.address, request.code, request.block,
                                           request.reg, request.count, reply.values);
            break;
    }
    if (!answered) {
        // The server keeps the reason for the failure, so it is copied into the reply before
        // another exchange can replace it.
        reply.error = server.LastError();
        // A failure the server could not name is still a failure.
        if (reply.error.code == LinkErrorCode::None) {
            reply.error = MakeLinkError(LinkErrorCode::WrongReply);
        }
    }
    return reply;
}

}  // namespace tesmar
