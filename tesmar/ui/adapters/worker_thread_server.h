#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tesmar/link/modbus_server.h"

namespace tesmar {

// The recorder's server as the window's thread calls it. One worker thread owns the client and
// makes every exchange; the calling thread waits for it in its event loop, which keeps painting
// and running timers but holds the operator's input back until the exchange is complete, so
// requests, waits and prompts keep the order they have with a blocking call. Each call then
// answers as the client's own would, its last error included.
class WorkerThreadServer final : public ModbusServer {
public:
    // From now on `client` is used on the worker thread only.
    explicit WorkerThreadServer(ModbusServer& client);
    // Completes the exchange under way, then ends the worker.
    ~WorkerThreadServer() override;
    WorkerThreadServer(const WorkerThreadServer&) = delete;
    WorkerThreadServer& operator=(const WorkerThreadServer&) = delete;

    int OpenPort(const std::string& settings) override;
    LinkError LastError() const override { return lastError_; }
    void SetTrace(int level) override;

    int ReadRegisters(int address, int reg, int count, RegisterArray& values) override;
    int Identify(int address, Identification& values) override;
    int RegisterRequest(int address, int code, int reg, int count, RegisterArray& values) override;
    int BlockRequest(int address, int code, int block, int offset, int count,
                     RegisterArray& values) override;

private:
    using Exchange = std::function<int(ModbusServer&)>;

    // Has the worker make the exchange and returns its answer once it is complete.
    int Call(const Exchange& exchange);
    void Work();

    ModbusServer& client_;
    LinkError lastError_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;  // last: it starts once everything it uses exists
};

}  // namespace tesmar
