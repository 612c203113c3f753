#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar {

// The details the registry needs that an entry gets after it is added. Each is left as it is
// when not given; an empty text clears it.
struct RegistryDetailsChange {
    // (Each starts empty, so a change can name just the details it sets: {.owner = o}.)
    std::optional<std::string> metrologist = std::nullopt;
    std::optional<std::string> owner = std::nullopt;
    std::optional<std::string> sticker = std::nullopt;

    bool Empty() const { return !metrologist && !owner && !sticker; }
};

// Checks each value given as the registry's form wants it: a RegistryError that starts with the
// field's option name (--metrologist, --owner, --sticker) when one is refused.
void CheckRegistryDetails(const RegistryDetailsChange& change);

// Checks every value first, so that a refused one changes no entry; then sets them on each
// entry. The command line's `set` and the window's do exactly this.
void SetRegistryDetails(Journal& journal, const std::vector<std::string>& ids,
                        const RegistryDetailsChange& change);

}  // namespace tesmar
