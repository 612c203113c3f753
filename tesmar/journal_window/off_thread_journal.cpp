/*
 * Runs journal calls on one worker thread while the calling thread keeps a nested Qt event loop
 * turning. The public methods wrap their call in a lambda for On, which catches what it throws,
 * hands it to Perform and rethrows in the caller. Perform queues the task, wakes Work and returns
 * only when the task has set its done flag, so tasks may refer to the caller's locals. One mutex
 * guards the queue, the stop flag and those done flags. Stop lets the queue run dry and then joins
 * the thread.
 */
#include "tesmar/journal_window/off_thread_journal.h"

#include <QEventLoop>
#include <QMetaObject>

namespace tesmar {

// The journal stays the caller's: owned_ remains null, so the destructor only stops the thread.
// Since thread_ is the last member declared, the mutex, queue and flags exist before Work first
// touches them.
OffThreadJournal::OffThreadJournal(Journal& journal)
    : journal_(&journal), thread_([this] { Work(); }) {}

OffThreadJournal::OffThreadJournal(const std::function<std::unique_ptr<Journal>()>& open)
    : thread_([this] { Work(); }) {
    std::exception_ptr failure;
    Perform([&] {
        // An exception must not leave the task: on the worker thread it would end the program
        // through std::terminate, so it is carried back in `failure`.
        try {
            owned_ = open();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) {
        // Destroying thread_ while it is still joinable would also call std::terminate, hence the
        // join before the exception goes on.
        Stop();  // no destructor runs for an object whose constructor threw
        std::rethrow_exception(failure);
    }
    // Set only after a successful open. Later tasks see the pointer on the worker because they are
    // queued under mutex_.
    journal_ = owned_.get();
}

OffThreadJournal::~OffThreadJournal() {
    if (owned_) {
        // The journal is closed by a last task on the thread that opened it, which must happen
        // before Stop ends that thread.
        Perform([this] { owned_.reset(); });
    }
    Stop();
}

void OffThreadJournal::Stop() {
    {
        // Taking the lock keeps the flag from changing between the worker's check of its condition
        // and its going to sleep, where the notification would be lost.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void OffThreadJournal::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        // Stopping counts only once the queue is empty, so tasks queued before stop_ was set are
        // still run.
        if (tasks_.empty()) {
            return;  // stopped; no caller waits (each waits for its own task)
        }
        // Moved out and popped under the lock, then run without it. The task locks mutex_ itself
        // to set its done flag, so holding the lock here would deadlock, and other tasks could not
        // be queued meanwhile.
        const std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

// Events handled while waiting can lead to another Perform, which then runs its own loop inside
// this one. waiting_ therefore counts depth (1, then 2, then back) instead of being a flag.
void OffThreadJournal::Perform(const std::function<void()>& task) const {
    QEventLoop loop;
    bool done = false;  // under mutex_
    {
        const std::lock_guard lock(mutex_);
        tasks_.emplace_back([&] {
            task();
            const std::lock_guard doneLock(mutex_);
            done = true;
            // Posted under the lock: once this thread sees `done`, the post is complete, and the
            // loop may go (its destruction drops the posted quit).
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    }
    wake_.notify_one();
    ++waiting_;
    // The flag decides, not the loop's return: exec may come back for another reason and is then
    // entered again. If the task finishes between the check and exec, its posted quit is still
    // delivered once exec runs, whereas a direct quit before exec would have no effect.
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (done) {
                break;
            }
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    --waiting_;
}

bool OffThreadJournal::Add(const NewJournalEntry& entry) {
    // The argument is captured by reference, not copied, which holds because On does not return
    // before the worker has finished with it. The same goes for the methods below.
    return On([&](Journal& j) { return j.Add(entry); });
}

std::vector<JournalEntry> OffThreadJournal::Find(const JournalFilter& filter) const {
    return On([&](Journal& j) { return j.Find(filter); });
}

std::optional<JournalEntry> OffThreadJournal::Get(const std::string& id) const {
    return On([&](Journal& j) { return j.Get(id); });
}

void OffThreadJournal::SetMetrologist(const std::string& id,
                                      const std::optional<std::string>& name) {
    // Calls without a result block just like the others, so a failed write is thrown here and does
    // not pass unnoticed.
    On([&](Journal& j) { j.SetMetrologist(id, name); });
}

void OffThreadJournal::SetOwner(const std::string& id, const std::optional<std::string>& owner) {
    On([&](Journal& j) { j.SetOwner(id, owner); });
}

void OffThreadJournal::SetSticker(const std::string& id,
                                  const std::optional<std::string>& sticker) {
    On([&](Journal& j) { j.SetSticker(id, sticker); });
}

void OffThreadJournal::MarkInUploadFile(const std::vector<std::string>& ids,
                                        const std::string& file, const std::string& date) {
    On([&](Journal& j) { j.MarkInUploadFile(ids, file, date); });
}

void OffThreadJournal::ConfirmSent(const std::vector<std::string>& ids) {
    On([&](Journal& j) { j.ConfirmSent(ids); });
}

void OffThreadJournal::ReturnToNotSent(const std::vector<std::string>& ids) {
    On([&](Journal& j) { j.ReturnToNotSent(ids); });
}

std::vector<DueEntry> OffThreadJournal::DueList(int intervalMonths, const LocalTime& today,
                                                int days) const {
    return On([&](Journal& j) { return j.DueList(intervalMonths, today, days); });
}

std::vector<std::string> OffThreadJournal::RecordUploads(const std::vector<NewUpload>& uploads,
                                                         const std::string& day,
                                                         const std::string& bench, bool resend) {
    return On([&](Journal& j) { return j.RecordUploads(uploads, day, bench, resend); });
}

void OffThreadJournal::MarkUploadWritten(const std::string& id) {
    On([&](Journal& j) { j.MarkUploadWritten(id); });
}

std::vector<Upload> OffThreadJournal::Uploads(const std::optional<std::string>& sha256,
                                              const std::optional<UploadState>& state) const {
    return On([&](Journal& j) { return j.Uploads(sha256, state); });
}

void OffThreadJournal::ConfirmUpload(const std::string& id) {
    On([&](Journal& j) { j.ConfirmUpload(id); });
}

void OffThreadJournal::WithdrawUpload(const std::string& id) {
    On([&](Journal& j) { j.WithdrawUpload(id); });
}

std::vector<std::string> OffThreadJournal::SkippedRows() const {
    return On([&](Journal& j) { return j.SkippedRows(); });
}

}  // namespace tesmar
