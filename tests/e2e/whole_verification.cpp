#include "tests/e2e/whole_verification.h"

#include <QPushButton>
#include <chrono>

#include "tesmar/ui/widgets/signal_list.h"

namespace tesmar::testing {

namespace {

std::string Failure(const WizardSession& s, const std::string& what) {
    std::string text = what + " (page " + std::to_string(s.sheet->CurrentIndex()) + ")";
    for (const std::string& shown : s.prompts.Texts()) {
        text += "; shown: " + shown;
    }
    return text;
}

// A verification carried on after a crash has its signals measured before.
bool MeasuredBefore(const WizardSession& s, int signal) {
    const SignalPlace place = PlaceOfSignal(signal);
    return s.signalStates.ItemState(place.page, place.item) != SignalState::NotTested;
}

// Finish writes away from the window: true once the wizard has closed after it. The limit only
// catches a Finish that never ends: writing the PDF under the sanitizers, beside the suite's
// other long cases, takes well over the usual wait.
bool FinishEnded(WizardSession& s) {
    return WizardSession::WaitFor([&] { return !s.sheet->isVisible(); }, std::chrono::minutes(2));
}

}  // namespace

bool WholeVerification::Measures(int signal) const {
    return PlaceOfSignal(signal).item < itemsPerPage;
}

SignalState WholeVerification::Expected(int signal) const {
    if (!Measures(signal)) {
        return SignalState::NotTested;
    }
    return errors.contains(signal) ? SignalState::Failed : SignalState::Passed;
}

std::string RunWholeVerification(WizardSession& s, const WholeVerification& plan) {
    // A verification whose Finish was pressed before a crash is carried on at Finish.
    if (s.sheet->CurrentIndex() == kCompletionPage) {
        s.sheet->FinishButton()->click();
        return FinishEnded(s) ? std::string{} : Failure(s, "the wizard stayed open");
    }
    if (!s.Connect(plan.kind)) {
        return Failure(s, "not connected");
    }
    // Exact readings, so that a sound recorder passes every time.
    s.Control("noise off");
    // Plays the signal's error, if any, around one measurement; false when that went wrong.
    const auto withError = [&](int signal, const std::function<bool()>& measure) {
        const auto error = plan.errors.find(signal);
        if (error != plan.errors.end() && s.Control(error->second).rfind("ok", 0) != 0) {
            return false;
        }
        const bool done = measure();
        s.Control("error clear");
        return done;
    };
    for (const int index : {kTrianglePage, kStarPage}) {
        auto* page = s.WalkTo<MeasurementPage>(index);
        if (!page) {
            return Failure(s, "no measurement page");
        }
        for (int item = 0; item < std::min(plan.itemsPerPage, page->List()->count()); ++item) {
            const int signal = page->List()->SignalOf(item);
            if (MeasuredBefore(s, signal)) {
                continue;
            }
            const auto playMidRun = [&] {
                if (const auto commands = plan.midRun.find(signal); commands != plan.midRun.end()) {
                    for (const std::string& command : commands->second) {
                        s.Control(command);
                    }
                }
            };
            if (!withError(signal, [&] { return s.Measure(*page, item, playMidRun); }) ||
                (!s.record.simulator && page->List()->State(item) != plan.Expected(signal))) {
                return Failure(s, "signal " + std::to_string(signal + 1) + " not as planned");
            }
        }
    }
    auto* dips = s.WalkTo<CPage10>(kDipsPage);
    if (!dips) {
        return Failure(s, "no dips page");
    }
    // The simulator reads no event log: "Считать" never becomes enabled there.
    const int dipItems = s.record.simulator ? 0 : dips->List()->count();
    for (int item = 0; item < std::min(plan.itemsPerPage, dipItems); ++item) {
        const int signal = dips->List()->SignalOf(item);
        if (MeasuredBefore(s, signal)) {
            continue;
        }
        if (!withError(signal,
                       [&] { return s.CheckEvent(*dips, item) == plan.Expected(signal); })) {
            return Failure(s, "signal " + std::to_string(signal + 1) + " not as planned");
        }
    }
    if (!s.WalkTo(kCompletionPage)) {
        return Failure(s, "completion page not reached");
    }
    s.sheet->FinishButton()->click();
    return FinishEnded(s) ? std::string{} : Failure(s, "the wizard stayed open");
}

}  // namespace tesmar::testing
