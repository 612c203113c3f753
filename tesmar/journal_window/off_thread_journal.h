#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar {

// A journal whose every call runs on a thread of its own, so that a server that is slow or gone
// never freezes the window: while a call is out, the calling (window's) thread goes on handling
// its events — painting, timers — but not the user's input (keys, clicks, closing the window),
// which waits until the answer is in. Calls are made one at a time, in order; a failure is thrown
// in the caller's thread as the journal threw it.
//
// The journal given is used on that thread only from then on, until this is destroyed: the caller
// may use it itself only while no call is out (between the window's actions).
class OffThreadJournal final : public Journal {
public:
    explicit OffThreadJournal(Journal& journal);
    // The journal opened by `open` on the journal's own thread, which alone uses it and closes it
    // (a program's journal: its connection never leaves that thread). Throws what `open` threw.
    explicit OffThreadJournal(const std::function<std::unique_ptr<Journal>()>& open);
    ~OffThreadJournal() override;
    OffThreadJournal(const OffThreadJournal&) = delete;
    OffThreadJournal& operator=(const OffThreadJournal&) = delete;

    // A call is out and its caller waits for it (an event handled meanwhile can ask this before
    // it starts work of its own on the journal).
    bool Waiting() const { return waiting_ > 0; }

    bool Add(const NewJournalEntry& entry) override;
    std::vector<JournalEntry> Find(const JournalFilter& filter) const override;
    std::optional<JournalEntry> Get(const std::string& id) const override;
    void SetMetrologist(const std::string& id, const std::optional<std::string>& name) override;
    void SetOwner(const std::string& id, const std::optional<std::string>& owner) override;
    void SetSticker(const std::string& id, const std::optional<std::string>& sticker) override;
    void MarkInUploadFile(const std::vector<std::string>& ids, const std::string& file,
                          const std::string& date) override;
    void ConfirmSent(const std::vector<std::string>& ids) override;
    void ReturnToNotSent(const std::vector<std::string>& ids) override;
    std::vector<DueEntry> DueList(int intervalMonths, const LocalTime& today,
                                  int days) const override;
    std::vector<std::string> RecordUploads(const std::vector<NewUpload>& uploads,
                                           const std::string& day, const std::string& bench,
                                           bool resend) override;
    void MarkUploadWritten(const std::string& id) override;
    std::vector<Upload> Uploads(const std::optional<std::string>& sha256,
                                const std::optional<UploadState>& state) const override;
    void ConfirmUpload(const std::string& id) override;
    void WithdrawUpload(const std::string& id) override;
    std::vector<std::string> SkippedRows() const override;

private:
    // The call on the journal's thread, its result (or failure) here.
    template <class Call>
    auto On(Call call) const {
        using Result = decltype(call(*journal_));
        std::exception_ptr failure;
        if constexpr (std::is_void_v<Result>) {
            Perform([&] {
                try {
                    call(*journal_);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
            if (failure) {
                std::rethrow_exception(failure);
            }
        } else {
            std::optional<Result> result;
            Perform([&] {
                try {
                    result.emplace(call(*journal_));
                } catch (...) {
                    failure = std::current_exception();
                }
            });
            if (failure) {
                std::rethrow_exception(failure);
            }
            return std::move(*result);
        }
    }

    // Hands the task to the journal's thread and handles this thread's events until it is done.
    void Perform(const std::function<void()>& task) const;
    void Work();
    void Stop();

    std::unique_ptr<Journal> owned_;  // the one `open` made; made and closed on thread_
    Journal* journal_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    mutable std::deque<std::function<void()>> tasks_;
    bool stop_ = false;
    mutable int waiting_ = 0;  // the caller's thread only
    std::thread thread_;
};

}  // namespace tesmar
