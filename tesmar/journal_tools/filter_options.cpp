/*
 * Recognises the entry filters of a command line and writes their values into a JournalFilter. A
 * caller first asks IsFilterOption, then takes the value and hands both to TakeFilterOption, which
 * throws an OptionError when a parser refuses the text.
 */
#include "tesmar/journal_tools/filter_options.h"

#include <array>

#include "tesmar/journal_tools/journal_texts.h"

namespace tesmar {

namespace {

// Each name here needs its branch in TakeFilterOption, since a name without one would be accepted
// and leave the filter as it was.
constexpr std::array<std::string_view, 7> kOptions{"--serial", "--from",  "--to",   "--verdict",
                                                   "--kind",   "--bench", "--state"};

template <typename T>
T Required(const std::optional<T>& parsed, std::string_view option, const std::string& value,
           std::string_view expected) {
    // The value "old" for --kind gives: --kind: "old" is not primary or periodic.
    if (!parsed) {
        throw OptionError(std::string(option) + ": \"" + value + "\" is not " +
                          std::string(expected));
    }
    return *parsed;
}

}  // namespace

bool IsFilterOption(std::string_view option) {
    for (const std::string_view known : kOptions) {
        if (known == option) {
            return true;
        }
    }
    return false;
}

void TakeFilterOption(std::string_view option, const std::string& value, JournalFilter& filter) {
    if (option == "--serial") {
        // Serial number and bench are stored as typed; a repeated option overwrites the earlier
        // value.
        filter.serialNumber = value;
    } else if (option == "--from") {
        filter.from = Required(ParseDay(value), option, value, "a day as YYYY-MM-DD");
    } else if (option == "--to") {
        filter.to = Required(ParseDay(value), option, value, "a day as YYYY-MM-DD");
    } else if (option == "--verdict") {
        filter.verdict =
            Required(ParseVerdictWord(value), option, value, "passed, failed or no-result");
    } else if (option == "--kind") {
        filter.kind = Required(ParseKindWord(value), option, value, "primary or periodic");
    } else if (option == "--bench") {
        filter.bench = value;
    } else if (option == "--state") {
        filter.registryState =
            Required(ParseRegistryStateWord(value), option, value, "not-sent, in-upload or sent");
    }
}

}  // namespace tesmar
