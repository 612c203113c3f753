#include "tesmar/protocol/verification_in_progress.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/measure/tolerance_multiplier.h"
#include "tesmar/protocol/c_format.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/record_file.h"

namespace tesmar {
namespace {

using nlohmann::json;

std::string DateAndTime(const LocalTime& t) {
    return FormatC("%02d.%02d.%04d в %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
}

std::string ResumeQuestion(const VerificationInProgress& saved) {
    const std::string begun = DateAndTime(saved.started);
    if (saved.record.serialNumber < 0) {
        return "Обнаружена незавершенная поверка, начатая " + begun + ". Продолжить ее?";
    }
    return FormatC("Обнаружена незавершенная поверка регистратора Зав.№%05d, начатая ",
                   saved.record.serialNumber) +
           begun + ". Продолжить ее?";
}

int WholeNumber(const json& root, const char* key, int min, int max) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_number_integer() || it->get<long long>() < min ||
        it->get<long long>() > max) {
        throw RecordFileError(std::string(key) + ": must be a whole number from " +
                              std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<int>(it->get<long long>());
}

}  // namespace

std::string ProgressFileText(const VerificationRecord& record, const SignalStateTable& states,
                             const StepResults& steps, int page, const LocalTime& started) {
    // The record is written as the record file writes it, so both read back alike.
    return FormatC("{\n\"format\": %d,\n\"page\": %d,\n\"return_page\": %d,\n\"record\": ",
                   kProgressFileFormat, page, record.returnPageIndex) +
           RecordFileText(record, steps, states, started) + "}\n";
}

VerificationInProgress ParseProgressFile(std::string_view text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw RecordFileError(std::string("not a valid JSON text: ") + e.what());
    }
    if (!root.is_object()) {
        throw RecordFileError("must be an object");
    }
    for (const auto& [key, value] : root.items()) {
        if (key != "format" && key != "page" && key != "return_page" && key != "record") {
            throw RecordFileError(key + ": unknown field");
        }
    }
    const int format = WholeNumber(root, "format", 1, std::numeric_limits<int>::max());
    if (format > kProgressFileFormat) {
        throw RecordFileError("format " + std::to_string(format) +
                              " is of a later version of the program");
    }
    VerificationInProgress saved;
    saved.page = WholeNumber(root, "page", kIntroPage, kCompletionPage);
    saved.returnPageIndex = WholeNumber(root, "return_page", kNoReturnPage, kInstrumentsPage - 1);
    const auto record = root.find("record");
    if (record == root.end()) {
        throw RecordFileError("record: is missing");
    }
    RecordFile file = ParseRecordFile(record->dump());
    saved.record = std::move(file.record);
    saved.signalStates = file.states;
    saved.steps = std::move(file.steps);
    saved.started = file.localTime;
    return saved;
}

int ResumePage(const VerificationInProgress& saved) {
    if (saved.page <= kConnectionPage || saved.returnPageIndex != kNoReturnPage) {
        return saved.page;
    }
    return kConnectionPage;
}

void CarryOn(const VerificationInProgress& saved, VerificationRecord& record,
             SignalStateTable& states, StepResults& steps) {
    const bool debug = record.debug;
    record = saved.record;
    record.debug = debug;
    record.returnPageIndex = saved.returnPageIndex;
    SetToleranceMultiplier(ToleranceMultiplierFor(record.kind));
    states = saved.signalStates;
    steps = saved.steps;
}

ProgressFile::ProgressFile(std::filesystem::path folder, OperatorPrompts& prompts,
                           const Clock& clock)
    : folder_(std::move(folder)),
      path_(folder_ / kProgressFileName),
      prompts_(prompts),
      clock_(clock) {}

std::optional<VerificationInProgress> ProgressFile::OfferToResume() {
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) {
        return std::nullopt;
    }
    std::string text;
    {
        std::ifstream in(path_, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    try {
        VerificationInProgress saved = ParseProgressFile(text);
        if (prompts_.Message(ResumeQuestion(saved), MessageIcon::Question, MessageButtons::YesNo) ==
            Answer::Yes) {
            return saved;
        }
        MoveAside("");
    } catch (const RecordFileError&) {
        const auto moved = MoveAside(" unreadable");
        prompts_.Message("Не удалось прочитать файл незавершенной поверки " + path_.string() +
                             (moved ? ". Файл перемещен в " + moved->string() : std::string()) +
                             ". Поверка начнется заново.",
                         MessageIcon::Warning);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> ProgressFile::MoveAside(const std::string& suffix) {
    const std::filesystem::path unfinished = folder_ / kUnfinishedFolderName;
    std::error_code error;
    std::filesystem::create_directories(unfinished, error);
    const LocalTime now = clock_.Now();
    const std::string stem = FormatC("%04d-%02d-%02d %02d%02d%02d", now.year, now.month, now.day,
                                     now.hour, now.minute, now.second) +
                             suffix;
    for (int copy = 1; copy < 1000; ++copy) {
        const std::filesystem::path target =
            unfinished / (stem + (copy > 1 ? FormatC(" (%d)", copy) : std::string()) + ".json");
        if (std::filesystem::exists(target, error)) {
            continue;
        }
        std::filesystem::rename(path_, target, error);
        return error ? std::nullopt : std::optional(target);
    }
    return std::nullopt;
}

void ProgressFile::Save(const VerificationRecord& record, const SignalStateTable& states,
                        const StepResults& steps, int page, const LocalTime& started) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (ReplaceFileContents(path_, ProgressFileText(record, states, steps, page, started)) ||
        failureReported_) {
        return;
    }
    failureReported_ = true;
    prompts_.Message("Не удалось сохранить ход поверки в папке " + folder_.string() +
                         ". Поверка продолжится, но при сбое введенные данные будут потеряны.",
                     MessageIcon::Warning);
}

void ProgressFile::Remove() {
    std::error_code error;
    std::filesystem::remove(path_, error);
}

int ResumeOrStartAfresh(ProgressFile& file, VerificationRecord& record, SignalStateTable& states,
                        StepResults& steps, LocalTime& started) {
    const std::optional<VerificationInProgress> saved = file.OfferToResume();
    if (!saved) {
        return kIntroPage;
    }
    CarryOn(*saved, record, states, steps);
    started = saved->started;
    return ResumePage(*saved);
}

ProgressKeeper::ProgressKeeper(ProgressFile& file, const VerificationRecord& record,
                               const SignalStateTable& states, const StepResults& steps,
                               LocalTime started)
    : file_(file), record_(record), states_(states), steps_(steps), started_(started) {}

void ProgressKeeper::PageReached(int page) {
    page_ = page;
    Save();
}

void ProgressKeeper::Save() {
    if (!ended_) {
        file_.Save(record_, states_, steps_, page_, started_);
    }
}

void ProgressKeeper::End() {
    ended_ = true;
    file_.Remove();
}

}  // namespace tesmar
