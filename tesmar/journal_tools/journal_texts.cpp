/*
 * Turns journal values into the short words and dates people see, and turns typed words and dates
 * back. One constant table per enum pairs each value with its word, and two templates search it,
 * one by value and one by word, so a word that is printed is also a word that is accepted. Dates
 * are taken apart by position and then checked against the calendar. The functions keep no state,
 * and MomentText builds on DayText.
 */
#include "tesmar/journal_tools/journal_texts.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace tesmar {

namespace {

// A value without a row gives an empty view; otherwise the view points at a string literal, so it
// outlives the call.
template <typename T, std::size_t N>
std::string_view WordOf(const std::array<std::pair<T, std::string_view>, N>& words, T value) {
    for (const auto& [v, word] : words) {
        if (v == value) {
            return word;
        }
    }
    return "";
}

// The match is exact, case included: "passed" gives Verdict::Passed, while "Passed" gives nothing.
template <typename T, std::size_t N>
std::optional<T> ValueOf(const std::array<std::pair<T, std::string_view>, N>& words,
                         std::string_view word) {
    for (const auto& [v, w] : words) {
        if (w == word) {
            return v;
        }
    }
    return std::nullopt;
}

constexpr std::array<std::pair<Verdict, std::string_view>, 3> kVerdicts{{
    {Verdict::Passed, "passed"},
    {Verdict::Failed, "failed"},
    {Verdict::NoResult, "no-result"},
}};
constexpr std::array<std::pair<VerificationKind, std::string_view>, 2> kKinds{{
    {VerificationKind::Primary, "primary"},
    {VerificationKind::Periodic, "periodic"},
}};
constexpr std::array<std::pair<RegistryState, std::string_view>, 3> kStates{{
    {RegistryState::NotSent, "not-sent"},
    {RegistryState::InUploadFile, "in-upload"},
    {RegistryState::ConfirmedSent, "sent"},
}};

// Takes the text only when all of it is a number: from_chars stops at the first character it
// cannot use, so "1x" ends short of the end and is refused, as is a number too large for int.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string_view VerdictWord(Verdict verdict) {
    return WordOf(kVerdicts, verdict);
}
std::string_view KindWord(VerificationKind kind) {
    return WordOf(kKinds, kind);
}
std::string_view RegistryStateWord(RegistryState state) {
    return WordOf(kStates, state);
}
std::optional<Verdict> ParseVerdictWord(std::string_view word) {
    return ValueOf(kVerdicts, word);
}
std::optional<VerificationKind> ParseKindWord(std::string_view word) {
    return ValueOf(kKinds, word);
}
std::optional<RegistryState> ParseRegistryStateWord(std::string_view word) {
    return ValueOf(kStates, word);
}

std::optional<LocalTime> ParseDay(std::string_view text) {
    // The size is tested first, so that positions 4 and 7 and the pieces cut below lie inside the
    // text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto year = Number(text.substr(0, 4));
    const auto month = Number(text.substr(5, 2));
    const auto day = Number(text.substr(8, 2));
    if (!year || !month || !day) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Catches three good numbers that are no calendar day: 2026-02-29 is refused because 2026 is
    // not a leap year, and so is month 0 or 13.
    if (!date.ok()) {
        return std::nullopt;
    }
    LocalTime time;
    time.year = *year;
    time.month = *month;
    time.day = *day;
    return time;
}

std::string DayText(const LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    return text;
}

std::string MomentText(const LocalTime& time) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
    return DayText(time) + " " + text;
}

std::string SerialText(int serialNumber) {
    char text[16];
    // The width pads but does not cut: 123 becomes "00123", and 123456 keeps its six digits.
    std::snprintf(text, sizeof text, "%05d", serialNumber);
    return text;
}

std::string RegistryStatusText(const RegistryStatus& status) {
    switch (status.state) {
        case RegistryState::NotSent:
            return "not sent";
        case RegistryState::InUploadFile:
            return "in " + status.uploadFile + " of " + status.uploadDate;
        case RegistryState::ConfirmedSent:
            return "sent in " + status.uploadFile + " of " + status.uploadDate;
    }
    return "";
}

}  // namespace tesmar
