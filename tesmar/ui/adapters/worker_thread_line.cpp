/*
 * Runs recorder requests one at a time on a worker thread and hands the replies back to the thread
 * the object lives in. Send queues a request with its callback, Work executes it, and
 * DeliverAnswer, started by a queued signal, calls the callback. Both queues and the stop flag are
 * guarded by mutex_.
 */
#include "tesmar/ui/adapters/worker_thread_line.h"

namespace tesmar {

WorkerThreadLine::WorkerThreadLine(ModbusServer& client, QObject* parent)
    : QObject(parent), client_(client), worker_([this] { Work(); }) {
    // Queued to this object's thread; answers still queued are dropped with the object, which
    // joins the worker first.
    connect(this, &WorkerThreadLine::answerReady, this, &WorkerThreadLine::DeliverAnswer,
            Qt::QueuedConnection);
}

WorkerThreadLine::~WorkerThreadLine() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        answers_.clear();
    }
    wake_.notify_one();
    worker_.join();
}

void WorkerThreadLine::Send(const Request& request, Answered answered) {
    {
        std::scoped_lock lock(mutex_);
        jobs_.emplace_back(request, std::move(answered));
    }
    wake_.notify_one();
}

void WorkerThreadLine::Work() {
    for (;;) {
        std::pair<Request, Answered> job{Request{}, Answered{}};
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Checked before the queue is looked at, so requests still waiting are never sent.
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Reply reply = Execute(client_, job.first);
        // Without a callback the reply is dropped and no event is queued, so each answerReady has
        // its entry in answers_.
        if (!job.second) {
            continue;
        }
        {
            std::scoped_lock lock(mutex_);
            answers_.emplace_back(std::move(job.second), std::move(reply));
        }
        emit answerReady();
    }
}

void WorkerThreadLine::DeliverAnswer() {
    Answered answered;
    Reply reply;
    {
        std::scoped_lock lock(mutex_);
        if (answers_.empty()) {
            return;
        }
        // Moved out under the lock but called after it, so that the callback can call Send, which
        // locks the same non-recursive mutex.
        answered = std::move(answers_.front().first);
        reply = std::move(answers_.front().second);
        answers_.pop_front();
    }
    // Last: the answer may end the line's owner, and this object with it.
    answered(std::move(reply));
}

}  // namespace tesmar
