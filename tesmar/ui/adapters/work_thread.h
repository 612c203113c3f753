#pragma once

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tesmar {

// A thread of its own for the window's slow work (writing the final protocol, handing entries to
// the journal): the jobs run one after another in the order posted, and each one's "done" comes
// back to the thread this object lives in as a queued event. The window's thread never waits for
// a job, so it keeps painting and taking input.
class WorkThread final : public QObject {
    Q_OBJECT

public:
    explicit WorkThread(QObject* parent = nullptr);
    // Completes the job under way and ends the thread; jobs not begun and "done"s not yet
    // delivered are dropped.
    ~WorkThread() override;
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // `job` runs on the thread; then `done` runs on this object's thread, with what the job
    // threw (or nothing).
    using Done = std::function<void(std::exception_ptr failure)>;
    void Post(std::function<void()> job, Done done);
    // Returns once every job posted so far has run (their "done"s come later, as events). On the
    // thread itself, at once: the jobs before the one running have run.
    void Drain();

signals:
    // One for each job done; connected to Deliver, queued.
    void jobDone();

private:
    void Work();
    void Deliver();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;  // a job has run
    bool running_ = false;          // a job is running
    std::deque<std::pair<std::function<void()>, Done>> jobs_;
    // "Done"s cross to this object's thread here, under mutex_, never inside the queued event,
    // so that nothing of theirs is freed on the worker while this thread still uses it.
    std::deque<std::pair<Done, std::exception_ptr>> done_;
    bool stopping_ = false;
    // A QThread, not a bare thread: Qt's text layout starts timers, which need the thread's event
    // dispatcher even though no event loop runs there.
    std::unique_ptr<QThread> worker_;
};

}  // namespace tesmar
