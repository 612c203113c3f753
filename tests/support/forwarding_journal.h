/*
 * Passes each journal call, with its arguments and result unchanged, to another journal given at
 * construction. A derived class replaces single calls and can still reach the normal behaviour by
 * calling the base version from its override. No state is kept besides the reference, so what is
 * read here is what the other journal holds at that moment.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar::testing {

// A journal that hands every call to another one: a test's journal derives from it and overrides
// only the calls it watches or breaks.
class ForwardingJournal : public Journal {
public:
    // The other journal is borrowed, not copied or owned: it must outlive this object.
    explicit ForwardingJournal(Journal& journal) : journal_(journal) {}

    bool Add(const NewJournalEntry& entry) override { return journal_.Add(entry); }
    std::vector<JournalEntry> Find(const JournalFilter& filter) const override {
        return journal_.Find(filter);
    }
    std::optional<JournalEntry> Get(const std::string& id) const override {
        return journal_.Get(id);
    }
    void SetMetrologist(const std::string& id, const std::optional<std::string>& name) override {
        journal_.SetMetrologist(id, name);
    }
    void SetOwner(const std::string& id, const std::optional<std::string>& owner) override {
        journal_.SetOwner(id, owner);
    }
    void SetSticker(const std::string& id, const std::optional<std::string>& sticker) override {
        journal_.SetSticker(id, sticker);
    }
    void MarkInUploadFile(const std::vector<std::string>& ids, const std::string& file,
                          const std::string& date) override {
        journal_.MarkInUploadFile(ids, file, date);
    }
    void ConfirmSent(const std::vector<std::string>& ids) override { journal_.ConfirmSent(ids); }
    void ReturnToNotSent(const std::vector<std::string>& ids) override {
        journal_.ReturnToNotSent(ids);
    }
    std::vector<DueEntry> DueList(int intervalMonths, const LocalTime& today,
                                  int days) const override {
        return journal_.DueList(intervalMonths, today, days);
    }
    // An override sees only calls made through this object. Whatever the other journal calls on
    // itself while recording uploads does not come back through here.
    std::vector<std::string> RecordUploads(const std::vector<NewUpload>& uploads,
                                           const std::string& day, const std::string& bench,
                                           bool resend) override {
        return journal_.RecordUploads(uploads, day, bench, resend);
    }
    void MarkUploadWritten(const std::string& id) override { journal_.MarkUploadWritten(id); }
    std::vector<Upload> Uploads(const std::optional<std::string>& sha256,
                                const std::optional<UploadState>& state) const override {
        return journal_.Uploads(sha256, state);
    }
    void ConfirmUpload(const std::string& id) override { journal_.ConfirmUpload(id); }
    void WithdrawUpload(const std::string& id) override { journal_.WithdrawUpload(id); }
    std::vector<std::string> SkippedRows() const override { return journal_.SkippedRows(); }

private:
    // Private, so derived classes reach the other journal through the forwarding methods or keep a
    // reference of their own. Constness does not pass through a reference: the const methods here
    // still refer to a journal that can be changed.
    Journal& journal_;
};

}  // namespace tesmar::testing
