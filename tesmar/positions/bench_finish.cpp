/*
 * Builds one finish procedure for each bench position and hands them out as a list or by number.
 * Each entry ties a position to its own prompts, protocol environment and work, all taken from the
 * shared settings, and the journal callback turns a written protocol into that position's entry.
 * Entries keep references to the bench's positions and to its prompts, so both must outlive this
 * object.
 */
#include "tesmar/positions/bench_finish.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace tesmar {

struct BenchFinish::Entry {
    // The bench's operator as one position's Finish asks it: its messages name the position.
    class PositionPrompts final : public OperatorPrompts {
    public:
        PositionPrompts(OperatorPrompts& prompts, int number, bool alone)
            : prompts_(prompts), number_(number), alone_(alone) {}

        Answer Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                       const std::string& caption) override {
            // Only message texts get the position's prefix; the caption and the other calls go to
            // the bench's operator unchanged.
            return prompts_.Message(alone_ ? text : PositionText(number_, text), icon, buttons,
                                    caption);
        }
        std::optional<std::uint32_t> Password() override { return prompts_.Password(); }
        std::int32_t SerialNumber() override { return prompts_.SerialNumber(); }
        void SetWaitCursor(bool on) override { prompts_.SetWaitCursor(on); }

    private:
        OperatorPrompts& prompts_;
        int number_;
        bool alone_;
    };

    // Each member is built from the ones before it: `prompts` goes into `protocol`, and that into
    // `work`. Their declaration order below must therefore stay as it is.
    Entry(BenchPosition& p, const BenchFinishSettings& settings, bool alone)
        : position(p),
          prompts(settings.protocol.prompts, p.Number(), alone),
          protocol{settings.protocol.baseFolder, settings.protocol.clock, prompts,
                   settings.protocol.shell, settings.protocol.pdf},
          work{p.record, p.steps, p.states, protocol},
          finish() {
        if (settings.journal) {
            BenchIdentity identity = settings.bench;
            if (!alone) {
                identity.run = BenchRunPlace{settings.runId, p.Number()};
            }
            // Captures `this`, so an entry must stay at one address, which is why they are held by
            // unique_ptr. The position is read when the protocol has been written, not now, so the
            // entry holds its results of that moment.
            work.journal = [this, deliver = settings.journal,
                            identity](const FinishedProtocol& written) {
                return deliver(
                    FinishedVerification(position.record, position.states, position.steps,
                                         written.moment, written.recordText, written.protocolBytes,
                                         written.protocol.filename().string(), identity));
            };
        }
        finish = std::make_unique<FinishProcedure>(work, prompts);
    }

    BenchPosition& position;
    PositionPrompts prompts;
    ProtocolEnvironment protocol;
    FinishWork work;
    std::unique_ptr<FinishProcedure> finish;
};

BenchFinish::BenchFinish(Bench& bench, const BenchFinishSettings& settings) {
    const std::vector<BenchPosition*> positions = bench.Positions();
    // Counts all positions, running or not: two positions with one left out still get named
    // messages.
    const bool alone = positions.size() == 1;
    for (BenchPosition* position : positions) {
        entries_.push_back(std::make_unique<Entry>(*position, settings, alone));
    }
}

// Defined here because Entry is complete only in this file, and unique_ptr needs that to delete
// it.
BenchFinish::~BenchFinish() = default;

std::vector<FinishProcedure*> BenchFinish::Procedures() const {
    std::vector<FinishProcedure*> all;
    for (const auto& entry : entries_) {
        all.push_back(entry->finish.get());
    }
    return all;
}

FinishProcedure& BenchFinish::Of(int number) const {
    for (const auto& entry : entries_) {
        if (entry->position.Number() == number) {
            return *entry->finish;
        }
    }
    // An unknown number throws, as there is no procedure a reference could name.
    throw std::out_of_range("no position " + std::to_string(number));
}

}  // namespace tesmar
