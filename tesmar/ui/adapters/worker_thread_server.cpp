/*
 * Turns calls on a Modbus client into jobs for one worker thread, while the caller waits and still
 * gets an ordinary return value. The overridden requests wrap themselves in lambdas and go through
 * Call, which queues the job, waits on a Completion and takes the answer and the error from it.
 * Work runs the jobs in order. The queue and the stop flag are guarded by mutex_, each Completion
 * by a mutex of its own.
 */
#include "tesmar/ui/adapters/worker_thread_server.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <memory>

namespace tesmar {
namespace {

// One exchange handed to the worker, and its answer handed back.
class Completion {
public:
    // Answer, error and flag change under one lock, so a caller that sees done_ set finds both
    // values in place.
    void Complete(int answer, LinkError error) {
        std::scoped_lock lock(mutex_);
        answer_ = answer;
        error_ = std::move(error);
        done_ = true;
        done_changed_.notify_all();
    }
    bool Done() {
        std::scoped_lock lock(mutex_);
        return done_;
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        // The predicate also covers a completion that came before the wait began.
        done_changed_.wait(lock, [this] { return done_; });
    }
    // Once Done().
    int Answer() {
        std::scoped_lock lock(mutex_);
        return answer_;
    }
    LinkError Error() {
        std::scoped_lock lock(mutex_);
        return error_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    int answer_ = 0;
    LinkError error_;
};

}  // namespace

WorkerThreadServer::WorkerThreadServer(ModbusServer& client)
    : client_(client), worker_([this] { Work(); }) {}

WorkerThreadServer::~WorkerThreadServer() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

int WorkerThreadServer::OpenPort(const std::string& settings) {
    return Call([&settings](ModbusServer& client) { return client.OpenPort(settings); });
}

void WorkerThreadServer::SetTrace(int level) {
    Call([level](ModbusServer& client) {
        client.SetTrace(level);
        // Only satisfies Exchange's int result; SetTrace discards it.
        return 1;
    });
}

int WorkerThreadServer::ReadRegisters(int address, int reg, int count, RegisterArray& values) {
    // Capturing by reference works because Call returns only after the exchange has run, so the
    // client fills the caller's own array.
    return Call(
        [&](ModbusServer& client) { return client.ReadRegisters(address, reg, count, values); });
}

int WorkerThreadServer::Identify(int address, Identification& values) {
    return Call([&](ModbusServer& client) { return client.Identify(address, values); });
}

int WorkerThreadServer::RegisterRequest(int address, int code, int reg, int count,
                                        RegisterArray& values) {
    return Call([&](ModbusServer& client) {
        return client.RegisterRequest(address, code, reg, count, values);
    });
}

int WorkerThreadServer::BlockRequest(int address, int code, int block, int offset, int count,
                                     RegisterArray& values) {
    return Call([&](ModbusServer& client) {
        return client.BlockRequest(address, code, block, offset, count, values);
    });
}

int WorkerThreadServer::Call(const Exchange& exchange) {
    // Shared, since the worker may still be leaving Complete when the caller has seen done_ and
    // returned.
    auto completion = std::make_shared<Completion>();
    // The calling thread's event loop, woken when the answer is in; a thread without one blocks.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    {
        std::scoped_lock lock(mutex_);
        jobs_.emplace_back([this, &exchange, completion, dispatcher] {
            const int answer = exchange(client_);
            // The error is read on the worker right after its exchange, before a later job can
            // replace it.
            completion->Complete(answer, client_.LastError());
            // Only now: woken before the answer is in, the loop could go back to waiting for
            // nothing. The dispatcher outlives this, since the destructor joins the worker.
            if (dispatcher) {
                dispatcher->wakeUp();
            }
        });
    }
    wake_.notify_one();
    if (dispatcher) {
        // Other events, a timer for example, also end a round of processEvents, so the flag is
        // checked again each time.
        while (!completion->Done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                            QEventLoop::ExcludeUserInputEvents);
        }
    } else {
        completion->Wait();
    }
    lastError_ = completion->Error();
    return completion->Answer();
}

void WorkerThreadServer::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tests the queue and not stopping_: jobs queued before the stop still run, since a
            // caller may be waiting in Call for each of them.
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace tesmar
