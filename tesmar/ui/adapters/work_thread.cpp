#include "tesmar/ui/adapters/work_thread.h"

namespace tesmar {

WorkThread::WorkThread(QObject* parent)
    : QObject(parent), worker_(QThread::create([this] { Work(); })) {
    connect(this, &WorkThread::jobDone, this, &WorkThread::Deliver, Qt::QueuedConnection);
    worker_->start();
}

WorkThread::~WorkThread() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    idle_.notify_all();
    worker_->wait();
    // Qt's join happens out of ThreadSanitizer's sight; taking the lock once more also shows it
    // that the worker's last use of this object came before its end. Freed here, on this
    // object's thread, whatever they hold.
    std::scoped_lock lock(mutex_);
    jobs_.clear();
    done_.clear();
}

void WorkThread::Post(std::function<void()> job, Done done) {
    {
        std::scoped_lock lock(mutex_);
        jobs_.emplace_back(std::move(job), std::move(done));
    }
    wake_.notify_one();
}

void WorkThread::Drain() {
    if (QThread::currentThread() == worker_.get()) {
        return;
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !running_); });
}

void WorkThread::Work() {
    for (;;) {
        std::function<void()> job;
        Done done;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front().first);
            done = std::move(jobs_.front().second);
            jobs_.pop_front();
            running_ = true;
        }
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        job = nullptr;
        {
            std::scoped_lock lock(mutex_);
            done_.emplace_back(std::move(done), std::move(failure));
            running_ = false;
        }
        idle_.notify_all();
        emit jobDone();
    }
}

void WorkThread::Deliver() {
    Done done;
    std::exception_ptr failure;
    {
        std::scoped_lock lock(mutex_);
        if (done_.empty()) {
            return;
        }
        done = std::move(done_.front().first);
        failure = std::move(done_.front().second);
        done_.pop_front();
    }
    // Last: "done" may end this object's owner, and this object with it.
    if (done) {
        done(std::move(failure));
    }
}

}  // namespace tesmar
