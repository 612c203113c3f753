/*
 * Tests WorkerThreadServer, which offers the ModbusServer calls as ordinary blocking ones but runs
 * the exchange on a worker thread. The caller gets its result as the return value and in its own
 * array, while events of its thread are still handled during the wait. That means a timer may call
 * the server again before the first call has returned, and one test covers this case. HookedServer
 * shows or delays what happens on the worker, and Gate ties the worker's progress to an event of
 * the caller.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "tesmar/ui/adapters/worker_thread_server.h"
#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;
using testing::RecorderModel;

// The recorder model behind a hook that runs on each call first, on the thread making it.
class HookedServer final : public ModbusServer {
public:
    RecorderModel model;
    // Set by a test before its first exchange, since the worker calls it without any lock.
    std::function<void()> onCall = [] {};

    int OpenPort(const std::string& settings) override {
        return Hooked(&ModbusServer::OpenPort, settings);
    }
    // Goes around the hook, so reading the error neither waits at a gate nor counts as a call.
    LinkError LastError() const override { return model.LastError(); }
    void SetTrace(int level) override { model.SetTrace(level); }
    int ReadRegisters(int address, int reg, int count, RegisterArray& values) override {
        return Hooked(&ModbusServer::ReadRegisters, address, reg, count, values);
    }
    int Identify(int address, Identification& values) override {
        return Hooked(&ModbusServer::Identify, address, values);
    }
    int RegisterRequest(int address, int code, int reg, int count, RegisterArray& values) override {
        return Hooked(&ModbusServer::RegisterRequest, address, code, reg, count, values);
    }
    int BlockRequest(int address, int code, int block, int offset, int count,
                     RegisterArray& values) override {
        return Hooked(&ModbusServer::BlockRequest, address, code, block, offset, count, values);
    }

private:
    // The hook runs to its end before the model is touched, so a hook that waits holds up the
    // whole exchange.
    template <typename Method, typename... Args>
    int Hooked(Method method, Args&&... args) {
        onCall();
        return (model.*method)(std::forward<Args>(args)...);
    }
};

// A gate the worker waits at until the window's thread opens it; it gives up after a while so
// that a broken event loop fails the test instead of hanging it.
class Gate {
public:
    void Open() {
        std::scoped_lock lock(mutex_);
        // Set under the mutex so that a waiter cannot miss the change between its check and its
        // sleep. Nothing closes the gate again.
        open_ = true;
        changed_.notify_all();
    }
    bool WaitOpen() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

TEST(WorkerThreadServerTest, ExchangesRunOnOneWorkerAndAnswerAsTheClientDoes) {
    HookedServer client;
    client.model.registers[100] = 7;
    client.model.registers[101] = 8;
    std::vector<std::thread::id> callers;
    client.onCall = [&] { callers.push_back(std::this_thread::get_id()); };
    WorkerThreadServer server(client);

    RegisterArray values(2);
    // The exchange is over when the call returns, so the array can be read at once; 1 means
    // success and 0 failure.
    ASSERT_EQ(server.ReadRegisters(1, 100, 2, values), 1);
    EXPECT_EQ(values.Get(0), 7);
    EXPECT_EQ(values.Get(1), 8);
    Identification identification{};
    ASSERT_EQ(server.Identify(1, identification), 1);
    EXPECT_EQ(identification, client.model.identification);

    // Queued only now, after the first read has succeeded, so it hits the second read.
    client.model.failures[RecorderModel::kRead].push_back(testing::Timeout());
    EXPECT_EQ(server.ReadRegisters(1, 100, 2, values), 0);
    EXPECT_EQ(server.LastError().code, LinkErrorCode::Timeout) << "the worker's error, handed back";

    // Two reads and one Identify make three calls; the failed read counts too, because the hook
    // runs before the model answers. LastError adds none.
    ASSERT_EQ(callers.size(), 3u);
    EXPECT_NE(callers[0], std::this_thread::get_id());
    EXPECT_EQ(callers[1], callers[0]);
    EXPECT_EQ(callers[2], callers[0]);
}

TEST(WorkerThreadServerTest, TheCallersEventLoopRunsWhileTheExchangeIsUnderWay) {
    HookedServer client;
    Gate gate;
    bool gateOpened = false;
    // The exchange completes only once a timer of the calling thread has fired.
    client.onCall = [&] { gateOpened = gate.WaitOpen(); };
    WorkerThreadServer server(client);
    // Must be set up before the read, as the read does not return until this timer has opened the
    // gate. The timer can fire only if the read handles events while it waits.
    QTimer::singleShot(0, [&] { gate.Open(); });

    RegisterArray values(1);
    EXPECT_EQ(server.ReadRegisters(1, 100, 1, values), 1);
    EXPECT_TRUE(gateOpened) << "the window's timer did not run during the exchange";
}

TEST(WorkerThreadServerTest, ACallFromAnExchangesWaitQueuesBehindIt) {
    HookedServer client;
    Gate gate;
    std::vector<int> order;
    // Tells the two exchanges apart by whether the list is still empty. Only the worker touches
    // the list until both calls are done.
    client.onCall = [&] {
        if (order.empty()) {
            order.push_back(1);
            gate.WaitOpen();
        } else {
            order.push_back(2);
        }
    };
    WorkerThreadServer server(client);
    // While the first exchange waits, a timer of the window makes a second one.
    QTimer::singleShot(0, [&] {
        // Opened before the inner read: the first exchange has to finish before the second can
        // start, so the other order would leave the worker waiting for the gate until it gives up.
        gate.Open();
        RegisterArray inner(1);
        // Runs inside the wait of the outer read, further down the same call stack, so the outer
        // call cannot return before this one has.
        EXPECT_EQ(server.ReadRegisters(1, 100, 1, inner), 1);
    });
    RegisterArray values(1);
    EXPECT_EQ(server.ReadRegisters(1, 100, 1, values), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(WorkerThreadServerTest, AThreadWithoutAnEventLoopSimplyWaits) {
    HookedServer client;
    client.model.registers[100] = 5;
    WorkerThreadServer server(client);
    int answer = 0;
    RegisterArray values(1);
    // A plain std::thread has no Qt event loop, and the main thread sits in join without handling
    // events, so the answer must not depend on either loop.
    std::thread caller([&] { answer = server.ReadRegisters(1, 100, 1, values); });
    caller.join();
    // After join the caller's writes are visible here without a lock.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(values.Get(0), 5);
}

}  // namespace
}  // namespace tesmar
