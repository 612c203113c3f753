/*
 * Chooses the window title for a wizard page. PageTitle sorts out the pages without a step number
 * first, then the early steps without a serial number, and the remaining steps show the recorder's
 * number unless the instruments page was reached in a particular way.
 */
#include "tesmar/core/page_titles.h"

#include <array>
#include <cstdio>

#include "tesmar/core/wizard_navigation.h"

namespace tesmar {

namespace {

constexpr const char* kWizardCaption = "Мастер поверки ВМ7.14";
constexpr const char* kStepCaption = "Мастер поверки ВМ7.14 - Шаг %d";
constexpr const char* kCompletionCaption = "Мастер поверки ВМ7.14 - Завершение";
constexpr const char* kStepWithSerial = "Мастер поверки ВМ7.14 - Шаг %d (Зав.№%05d)";
constexpr const char* kStepWithoutSerial = "Мастер поверки ВМ7.14 - Шаг %d ";

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // snprintf cuts a longer title to 127 bytes and still terminates it.
    std::array<char, 128> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, args...);
    return buffer.data();
}

}  // namespace

std::string PageTitle(int page, const TitleContext& context) {
    if (page == kCompletionPage) {
        return kCompletionCaption;
    }
    if (page <= kIntroPage || page > kCompletionPage) {
        return kWizardCaption;
    }
    // Steps are numbered like the wizard indices between the intro and the completion page.
    const int step = page;
    if (page <= kConnectionPage) {
        return Format(kStepCaption, step);
    }
    // All three conditions must hold to leave the number out; a periodic verification shows it on
    // this page too.
    if (page == kInstrumentsPage && context.kind == VerificationKind::Primary &&
        context.returnPageIndex != kNoReturnPage) {
        return Format(kStepWithoutSerial, step);
    }
    // Serial number 42 is padded to "00042".
    return Format(kStepWithSerial, step, context.serialNumber);
}

}  // namespace tesmar
