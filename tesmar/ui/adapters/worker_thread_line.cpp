#include "tesmar/ui/adapters/worker_thread_line.h"

#include <QMetaObject>

namespace tesmar {

WorkerThreadLine::WorkerThreadLine(ModbusServer& client, QObject* parent)
    : QObject(parent), client_(client), worker_([this] { Work(); }) {}

WorkerThreadLine::~WorkerThreadLine() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
        jobs_.clear();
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
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Reply reply = Execute(client_, job.first);
        if (!job.second) {
            continue;
        }
        // Queued to this object's thread; dropped with the object, which joins this thread first.
        QMetaObject::invokeMethod(
            this,
            [answered = std::move(job.second), reply = std::move(reply)]() mutable {
                answered(std::move(reply));
            },
            Qt::QueuedConnection);
    }
}

}  // namespace tesmar
