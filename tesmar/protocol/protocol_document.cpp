/*
 * Builds the whole protocol as one UTF-8 HTML string by appending to the html member of a single
 * ProtocolSections, which also carries the next section and table number. ProtocolDocument sets
 * the order: title and climate, inspection, manual checks for a primary verification,
 * measurements, then closing, date and signature. Sections 1 to 3 have fixed numbers; later ones
 * draw theirs from the counter, so calling the helpers in another order renumbers the document.
 * Helpers that return bool write their section first and then tell whether the checks go on.
 */
#include "tesmar/protocol/protocol_document.h"

#include <string_view>

#include "tesmar/core/verdict.h"
#include "tesmar/protocol/c_format.h"
#include "tesmar/protocol/html_escape.h"
#include "tesmar/protocol/measurement_sections.h"
#include "tesmar/protocol/protocol_sections.h"

namespace tesmar {
namespace {

// The closing conclusion and the final file name spell the model in their own literals, so a
// change here does not reach them.
constexpr const char* kModelName = "КВИРТА ВМ7.14";

// The charset named in the meta tag is that of the saved file, not of this string: the writer
// converts the text to windows-1251 before saving, and the two must stay in step. The serial
// number is padded to five digits, so 42 is shown as 00042.
void AppendHead(CHtmlText& html, int serialNumber, VerificationKind kind, const LocalTime& time) {
    html.Append(
            "<html><head>\r\n<meta http-equiv=\"Content-Language\" content=\"ru\">\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
            "<title>Протокол поверки ")
        .Append(kModelName)
        .Append(" от ")
        .Append(FormatC("%02d.%02d.%04d. %02d:%02d", time.day, time.month, time.year, time.hour,
                        time.minute))
        .Append("</title></head>\r\n<body>\r\n")
        .AppendElement("h1", "align=\"center\"", "Протокол")
        .AppendElement("h2", "align=\"center\"",
                       "Регистратор показателей качества электрической энергии типа "
                       "&quot;%s&quot; , зав.№%05d",
                       kModelName, serialNumber)
        .AppendElement("h4", "align=\"left\"", "%d .%s", 1, "Вид поверки.")
        .AppendElement("p", "align=\"left\"", "&nbsp;&nbsp;&nbsp;%s",
                       kind == VerificationKind::Primary ? "Первичная" : "Периодическая");
}

// The readings are typed text, so they are escaped and go in as %s arguments, never as part of the
// format. The doubled percent sign prints one.
void AppendClimate(CHtmlText& html, const StepResults& steps) {
    html.AppendHeading(2, "Условия поверки.")
        .AppendElement("p", "align=\"left\"",
                       "&nbsp;&nbsp;&nbsp;Температура воздуха %s°C, влажность %s%%.",
                       HtmlEscaped(steps.temperature).c_str(), HtmlEscaped(steps.humidity).c_str());
}

// Returns false when a failed check ends the document's checks here.
bool AppendInsulation(ProtocolSections& protocol, const StepResults& steps) {
    protocol.Heading("Проверка электрического сопротивления изоляции.");
    protocol.Caption("");
    CHtmlText& html = protocol.html;
    html.BeginTable()
        .BeginRow()
        .AppendCell(33, 1, 1, "Сопротивление изоляции между контактами")
        .AppendCell(33, 1, 1, "Измеренное сопротивление, МОм")
        .AppendCell(33, 1, 1, "Требование ТУ, МОм")
        .EndRow();
    // Labels are paired with the results by index while the size of the results drives the loop,
    // so insulationResistance must not grow beyond these four labels.
    constexpr const char* kContacts[] = {"\"земля\" и К0", "\"земля\" и К1", "\"земля\" и К2",
                                         "К0 и К1"};
    for (std::size_t i = 0; i < steps.insulationResistance.size(); ++i) {
        // The escaped strings are temporaries that live until the end of this statement, which
        // keeps the c_str() pointers valid for the calls in the chain.
        html.BeginRow()
            .AppendCell(33, 1, 1, "%s", kContacts[i])
            .AppendCell(33, 1, 1, "%s", HtmlEscaped(steps.insulationResistance[i]).c_str())
            .AppendCell(33, 1, 1, "не менее 2")
            .EndRow();
    }
    html.EndTable();
    // The conclusion comes from the stored flag; the resistance texts are only printed, not
    // compared with the limit here.
    protocol.Conclusion(steps.insulationOk);
    return steps.insulationOk;
}

// This section has no table and draws no table number, so the next caption follows on from the
// insulation table.
bool AppendStrength(ProtocolSections& protocol, const StepResults& steps) {
    protocol.Heading("Проверка электрической прочности изоляции.");
    protocol.Conclusion(steps.strengthPassed);
    return steps.strengthPassed;
}

bool AppendInputCircuits(ProtocolSections& protocol, const StepResults& steps) {
    protocol.Heading("Проверка параметров входных электрических цепей.");
    protocol.Caption("");
    CHtmlText& html = protocol.html;
    // The contacts cell spans both header rows and the other two span two columns each. The second
    // row therefore gives four cells, while the rows below give five.
    html.BeginTable()
        .BeginRow()
        .AppendCell(20, 1, 2, "Контакты")
        .AppendCell(40, 2, 1, "Сопротивление, кОм")
        .AppendCell(40, 2, 1, "Емкость, пФ")
        .EndRow()
        .BeginRow()
        .AppendCell(20, 1, 1, "Измеренное значение")
        .AppendCell(20, 1, 1, "Требование ТУ")
        .AppendCell(20, 1, 1, "Измеренное значение")
        .AppendCell(20, 1, 1, "Требование ТУ")
        .EndRow();
    constexpr const char* kContacts[] = {"К0 и К1", "К2 и К3", "К4 и К5"};
    // One index reads both lists, so inputCapacitance needs at least as many entries as
    // inputResistance, and neither loop bound nor labels allow for more than three.
    for (std::size_t i = 0; i < steps.inputResistance.size(); ++i) {
        html.BeginRow()
            .AppendCell(20, 1, 1, "%s", kContacts[i])
            .AppendCell(20, 1, 1, "%s", HtmlEscaped(steps.inputResistance[i]).c_str())
            .AppendCell(20, 1, 1, "не менее 500")
            .AppendCell(20, 1, 1, "%s", HtmlEscaped(steps.inputCapacitance[i]).c_str())
            .AppendCell(20, 1, 1, "не более 200")
            .EndRow();
    }
    html.EndTable();
    // Resistance and capacitance share one table and one conclusion; either failing fails the
    // section.
    const bool passed = steps.inputResistanceOk && steps.inputCapacitanceOk;
    protocol.Conclusion(passed);
    return passed;
}

// The manual checks of a primary verification, in procedure order; the first failure ends them.
bool AppendPrimaryChecks(ProtocolSections& protocol, const StepResults& steps) {
    // The short circuit stops later sections from being written at all. If strength fails,
    // insulation is section 4 and strength 5, input circuits are absent, and the closing takes 6
    // and 7.
    return AppendInsulation(protocol, steps) && AppendStrength(protocol, steps) &&
           AppendInputCircuits(protocol, steps);
}

void AppendClosing(ProtocolSections& protocol, const StepResults& steps, int serialNumber,
                   bool passed) {
    CHtmlText& html = protocol.html;
    // The counters are read but not advanced from here on, because these are the last two sections
    // and the last table.
    html.AppendSpacer().AppendHeading(protocol.section,
                                      "Погрешность хода часов регистратора РТС____с/сутки.");
    // The clock error is not measured by the program: the metrologist fills it in by hand.
    html.AppendConclusion("(&nbsp;&nbsp;&nbsp;&nbsp;) соответствуют требованиям ТУ.", true);

    html.AppendSpacer()
        .AppendHeading(protocol.section + 1,
                       "Средства поверки, которые использовались при проверке регистратора.")
        .AppendTableCaption(protocol.table, "Средства поверки", "")
        .BeginTable()
        .BeginRow()
        .AppendCell(50, 1, 1, "Наименование, тип и заводской №")
        .AppendCell(35, 1, 1, "Дата последней поверки, № свидетельства")
        .AppendCell(15, 1, 1, "Межповерочный интервал")
        .EndRow();
    for (const InstrumentRow& row : steps.instruments) {
        // A row whose name is blank after trimming is dropped, even if its other cells are filled.
        const std::string_view name = TrimmedCellText(row.name);
        if (name.empty()) {
            continue;
        }
        html.BeginRow()
            .AppendCell(50, 1, 1, "%s", HtmlEscaped(name).c_str())
            .AppendCell(50, 1, 1, "%s", HtmlEscaped(TrimmedCellText(row.lastCheck)).c_str())
            .AppendCell(50, 1, 1, "%s", HtmlEscaped(TrimmedCellText(row.interval)).c_str())
            .EndRow();
    }
    // A pass leaves empty brackets before the words for the metrologist to fill in; a failure
    // prints the negation there instead.
    html.EndTable().AppendSpacer().AppendElement(
        "h3", "align=\"center\"",
        "Заключение - Нормируемые характеристики регистратора показателей качества "
        "электрической энергии \"Квирта ВМ7.14\" зав.№ %05d %s соответствуют требованиям ТУ "
        "3319-047-58061733-1998",
        serialNumber, passed ? "(&nbsp;&nbsp;&nbsp;&nbsp;)" : "не");
}

// Must come last, since it closes the body and html elements that AppendHead opened.
void AppendDateAndSignature(CHtmlText& html, const LocalTime& time) {
    html.AppendSpacer()
        .AppendSpacer()
        .AppendElement("p", nullptr, "Дата: %02d.%02d.%04d", time.day, time.month, time.year)
        .Append(
            "<p>Проверку произвел: </p><p>(ФИО)_____________________&nbsp;&nbsp;&nbsp;&nbsp; "
            "(Подпись)______________________</p></body></html>");
}

}  // namespace

std::string ProtocolDocument(const ProtocolSources& sources, ProtocolForm form,
                             const LocalTime& time) {
    const VerificationRecord& record = sources.record;
    const StepResults& steps = sources.steps;
    ProtocolSections protocol;
    CHtmlText& html = protocol.html;
    AppendHead(html, record.serialNumber, record.kind, time);
    AppendClimate(html, steps);
    // Unsuitable conditions end the document before any check. The date and signature are still
    // added here because they also carry the closing tags.
    if (!steps.climateOk) {
        html.AppendConclusion("Условия поверки не соответствуют установленным нормам", false);
        AppendDateAndSignature(html, time);
        return html.Text();
    }

    // One verdict serves both the measurement sections and the closing conclusion, so they cannot
    // disagree.
    const VerificationVerdict verdict(record, sources.states, steps, record.kind);
    // Number 3 is fixed, so this heading goes straight to the html and leaves the counter at 4.
    html.AppendHeading(3, "Внешний осмотр.");
    protocol.Conclusion(steps.inspectionConfirmed);
    // The condition itself writes the manual checks. A periodic verification skips them, so its
    // measurements start at section 4 and table 1; a primary one that passes them all starts at
    // section 7 and table 3.
    if (steps.inspectionConfirmed &&
        (record.kind != VerificationKind::Primary || AppendPrimaryChecks(protocol, steps))) {
        AppendMeasurementSections(protocol, record, verdict);
    }
    if (form == ProtocolForm::Interim) {
        return html.Text();
    }
    AppendClosing(protocol, steps, record.serialNumber, verdict.Passed());
    AppendDateAndSignature(html, time);
    return html.Text();
}

}  // namespace tesmar
