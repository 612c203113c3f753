/*
 * Checks the registry details of a change and writes them to journal entries. Both public
 * functions use the same internal check, so a change accepted by one is not refused by the other.
 * The check runs in full before the first write, and its error leaves the journal as it was.
 */
#include "tesmar/journal_tools/registry_details.h"

#include "tesmar/registry/field_checks.h"

namespace tesmar {

namespace {

// The value to store: nothing for an empty text (the detail is cleared), else the checked text.
struct Checked {
    std::optional<std::string> metrologist, owner, sticker;
};

// The check is called only for a non-empty text, as an empty one means clearing.
std::optional<std::string> Detail(const std::string& value, auto check) {
    return value.empty() ? std::nullopt : std::optional(check());
}

Checked Check(const RegistryDetailsChange& change) {
    Checked checked;
    if (change.metrologist) {
        checked.metrologist = Detail(*change.metrologist, [&] {
            return FormText("--metrologist", *change.metrologist, 128);
        });
    }
    if (change.owner) {
        checked.owner =
            Detail(*change.owner, [&] { return FormText("--owner", *change.owner, 512); });
    }
    if (change.sticker) {
        checked.sticker =
            Detail(*change.sticker, [&] { return StickerNumber("--sticker", *change.sticker); });
    }
    return checked;
}

}  // namespace

void CheckRegistryDetails(const RegistryDetailsChange& change) {
    Check(change);
}

void SetRegistryDetails(Journal& journal, const std::vector<std::string>& ids,
                        const RegistryDetailsChange& change) {
    const Checked checked = Check(change);
    for (const std::string& id : ids) {
        // The change decides, not the checked value: an untouched field and a cleared one are both
        // empty there, and only the cleared one must be written.
        if (change.metrologist) {
            journal.SetMetrologist(id, checked.metrologist);
        }
        if (change.owner) {
            journal.SetOwner(id, checked.owner);
        }
        if (change.sticker) {
            journal.SetSticker(id, checked.sticker);
        }
    }
}

}  // namespace tesmar
