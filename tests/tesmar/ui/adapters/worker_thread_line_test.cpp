/*
 * Tests WorkerThreadLine, which takes requests on the window's thread, runs them against a
 * blocking client on a worker thread and hands each reply to a callback on the window's thread.
 * HookedServer lets a test record or hold up an exchange from inside the worker, and Gate makes
 * one thread wait for the other. Replies arrive as events, so a test has to run the event loop,
 * through QTest::qWaitFor, before it can see them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tesmar/ui/adapters/worker_thread_line.h"
#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;
using testing::RecorderModel;

// The recorder model behind a hook that runs on each call first, on the thread making it.
class HookedServer final : public ModbusServer {
public:
    RecorderModel model;
    // The default does nothing rather than being an empty std::function, which would throw when
    // called.
    std::function<void()> onCall = [] {};

    int OpenPort(const std::string& settings) override {
        return Hooked(&ModbusServer::OpenPort, settings);
    }
    // Passes straight to the model without the hook, so asking for the error adds no entry to a
    // test's list of calls.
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
    // The method is named through the base class, and virtual dispatch on the model still reaches
    // its override. Arrays are forwarded as references, so the caller's own object is filled.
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
        open_ = true;
        changed_.notify_all();
    }
    bool WaitOpen() {
        std::unique_lock lock(mutex_);
        // The predicate makes a gate opened before the wait count at once and ignores spurious
        // wakeups. The result is false only if the gate is still closed after ten seconds.
        return changed_.wait_for(lock, 10s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

TEST(WorkerThreadLineTest, ExchangesRunInOrderOnOneWorkerAndAnswerOnTheWindowsThread) {
    HookedServer client;
    client.model.registers[100] = 7;
    client.model.registers[101] = 8;
    // Consumed by reads in turn: the first read goes through, the second one, which is the third
    // request, times out. The Identify between them takes nothing from this list.
    client.model.failures[RecorderModel::kRead] = {testing::Through(), testing::Timeout()};
    std::vector<std::thread::id> callers;
    // Runs on the worker without a lock; the test looks at the list only after the third reply has
    // arrived, when no exchange is left to add to it.
    client.onCall = [&] { callers.push_back(std::this_thread::get_id()); };
    WorkerThreadLine line(client);

    std::vector<Reply> replies;
    std::vector<std::thread::id> answeredOn;
    const auto keep = [&](Reply reply) {
        replies.push_back(std::move(reply));
        answeredOn.push_back(std::this_thread::get_id());
    };
    line.Send(Request::Read(1, 100, 2), keep);
    line.Send(Request::Identify(1), keep);
    line.Send(Request::Read(1, 100, 2), keep);
    EXPECT_TRUE(replies.empty()) << "answers come as events, never inside Send";
    // Runs the event loop until the three replies are in, or gives up after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 3; }, 10000));

    EXPECT_TRUE(replies[0].Ok());
    EXPECT_EQ(replies[0].values.Get(0), 7);
    EXPECT_EQ(replies[0].values.Get(1), 8);
    EXPECT_EQ(replies[1].identification, client.model.identification);
    EXPECT_EQ(replies[2].error.code, LinkErrorCode::Timeout) << "the client's error, handed back";
    ASSERT_EQ(callers.size(), 3u);
    EXPECT_NE(callers[0], std::this_thread::get_id());
    // The same thread id for all three calls shows that no new thread is started per request.
    EXPECT_EQ(callers[1], callers[0]);
    EXPECT_EQ(callers[2], callers[0]);
    for (const auto id : answeredOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(WorkerThreadLineTest, TheWindowsTimersRunWhileAnExchangeIsUnderWay) {
    HookedServer client;
    Gate gate;
    bool gateOpened = false;
    // The exchange completes only once a timer of the window's thread has fired.
    client.onCall = [&] { gateOpened = gate.WaitOpen(); };
    WorkerThreadLine line(client);
    std::optional<Reply> reply;
    line.Send(Request::Read(1, 100, 1), [&](Reply r) { reply = std::move(r); });
    // A zero timer fires only when the event loop turns, which happens in the wait below. Had Send
    // blocked, the gate would stay closed and WaitOpen would return false.
    QTimer::singleShot(0, [&] { gate.Open(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 10000));
    EXPECT_TRUE(gateOpened) << "the window's timer did not run during the exchange";
    EXPECT_TRUE(reply->Ok());
}

TEST(WorkerThreadLineTest, AnswersNotYetDeliveredAreDroppedWithTheLine) {
    HookedServer client;
    bool answered = false;
    {
        WorkerThreadLine line(client);
        Gate done;
        // Here the gate works the other way round: the worker opens it as the exchange starts and
        // the window's thread waits.
        client.onCall = [&] { done.Open(); };
        line.Send(Request::Read(1, 100, 1), [&](Reply) { answered = true; });
        // This wait does not run the event loop, so a reply that is already posted stays
        // undelivered until the line is destroyed at the end of the scope.
        ASSERT_TRUE(done.WaitOpen());
    }
    // Gives a leftover reply event its chance to run; without this the check below would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace tesmar
