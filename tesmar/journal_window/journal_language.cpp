/*
 * Loads the English catalogue for a locale whose language is English; another language, or a
 * catalogue that fails to load, gives a null pointer.
 */
#include "tesmar/journal_window/journal_language.h"

namespace tesmar {

std::unique_ptr<QTranslator> JournalTranslator(const QLocale& locale) {
    if (locale.language() != QLocale::English) {
        return nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    // Built into the program from journal_window_en.ts.
    if (!translator->load(QStringLiteral(":/i18n/journal_window_en.qm"))) {
        return nullptr;
    }
    return translator;
}

}  // namespace tesmar
