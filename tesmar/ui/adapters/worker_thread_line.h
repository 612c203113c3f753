#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "tesmar/link/modbus_server.h"
#include "tesmar/recorder/recorder_line.h"

namespace tesmar {

// The worker of the recorder line as the window uses it: one thread owns the client and makes
// every exchange, in the order sent; each answer comes back to the window's thread as a queued
// event. Nothing waits on the window's thread, so it keeps painting and taking input while the
// line is slow or silent.
class WorkerThreadLine final : public QObject, public RecorderLine {
    Q_OBJECT

public:
    // From now on `client` is used on the worker thread only. Answers are delivered on the
    // thread this object lives in.
    explicit WorkerThreadLine(ModbusServer& client, QObject* parent = nullptr);
    // Completes the exchange under way and ends the worker; exchanges not begun are dropped and
    // answers not yet delivered are not.
    ~WorkerThreadLine() override;
    WorkerThreadLine(const WorkerThreadLine&) = delete;
    WorkerThreadLine& operator=(const WorkerThreadLine&) = delete;

    void Send(const Request& request, Answered answered) override;

signals:
    // One for each answer the worker has put in answers_; connected to DeliverAnswer, queued.
    void answerReady();

private:
    void Work();
    void DeliverAnswer();

    ModbusServer& client_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<Request, Answered>> jobs_;
    // The answers cross to the window's thread here, under mutex_, and not inside the queued
    // event: Qt frees an event's functor on whichever thread lets go of it last, inside its own
    // uninstrumented code, so an answer carried in one could be freed on the worker while the
    // window's thread still reads it (ThreadSanitizer saw exactly that).
    std::deque<std::pair<Answered, Reply>> answers_;
    bool stopping_ = false;
    std::thread worker_;  // last: it starts once everything it uses exists
};

}  // namespace tesmar
