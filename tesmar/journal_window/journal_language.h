#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace tesmar {

// The journal window speaks Russian, the operator's language, as the wizard does; on a desktop
// whose language is English it speaks English. The English catalogue for that locale, or nothing
// (Russian is the texts' own language).
std::unique_ptr<QTranslator> JournalTranslator(const QLocale& locale);

}  // namespace tesmar
