/*
 * Writes the measurement part of the protocol as HTML, section by section: heading, tables and
 * conclusions. AppendMeasurementSections is the entry point; it fixes the order of the sections
 * and leaves each to a helper, which takes the values from the record and the conclusion from the
 * verdict. The helpers share the buffer protocol.html, so a caption has to be written before its
 * table and a conclusion after it. Signals are indexed from 0 and printed from 1.
 */
#include "tesmar/protocol/measurement_sections.h"

#include <string>
#include <vector>

#include "tesmar/protocol/c_format.h"
#include "tesmar/protocol/harmonic_levels.h"
#include "tesmar/protocol/html_symbols.h"
#include "tesmar/protocol/result_cell.h"
#include "tesmar/protocol/signal_ranges.h"
#include "tesmar/protocol/table_cells.h"

namespace tesmar {
namespace {

using namespace signal_ranges;

// The protocol lists every signal of a check, and leaves the results of untested ones blank.
ValueCellStyle ProtocolStyle(bool tested) {
    // Fields not named here keep their defaults; callers set offset or noData afterwards where
    // their table needs it.
    return {.tolerance = ToleranceStyle::PlusMinus, .tested = tested};
}

// The heading is already written by AppendMeasurementSections, so this starts at the caption. The
// cells are written here rather than through AppendValueCells because a row holds three phases for
// each quantity but a single tolerance.
void AppendVoltageDeviation(ProtocolSections& protocol, const VerificationRecord& record,
                            const VerificationVerdict& verdict) {
    protocol.Caption("в процентах");
    CHtmlText& html = protocol.html;
    // The cells with a row span of 2 reach into the phase header row, which therefore fills just
    // the groups that span 3 columns. That makes 1 + 1 + 3 + 3 + 1 + 3 = 12 columns, and each data
    // row below has to supply 12 cells.
    html.BeginTable()
        .BeginRow()
        .AppendCell(5, 1, 2, "№ исп. сигнала")
        .AppendCell(7, 1, 2, "Номинал в РК, В")
        .AppendCell(27, 3, 1, "Установленное значение отклонения напряжения")
        .AppendCell(27, 3, 1, "Измеренное значение отклонения напряжения")
        .AppendCell(9, 1, 2, "Пределы допускаемой абсолютной погрешности измерения")
        .AppendCell(27, 3, 1, "Абсолютная погрешность регистратора")
        .EndRow();
    // 9 is a third of the 27 % that a group takes, and 3 is the number of such groups.
    AppendPhaseHeaders(html, 9, 3);
    // Rows follow the order kept in the record, so the numbers in the first column need not
    // ascend.
    for (const int signal : record.voltageOrder) {
        const bool tested = verdict.SignalTested(signal);
        // Dividing by 100.0 keeps the fraction: a code of 5774 would print as 57.740.
        html.BeginRow()
            .AppendCell(5, 1, 1, "%d", signal + 1)
            .AppendCell(7, 1, 1, "%.03f", kVoltageSignals[signal].nominalVoltageCode / 100.0);
        for (const auto& phase : record.deviation) {
            html.AppendCell(9, 1, 1, "%.03f", phase[signal].deviation);
        }
        for (const auto& phase : record.deviation) {
            const Phase& value = phase[signal];
            // The measured value is rebuilt as the set deviation plus the shown error: 10 with an
            // error of 0.05 prints as 10.050. For an untested signal this stays blank, while its
            // set values above are still printed.
            const std::string measured =
                tested ? FormatC("%.03f", ShownError(value) + value.deviation) : kBlankCell;
            html.AppendCell(9, 1, 1, "%s", measured.c_str());
        }
        // One cell serves all three phases; its tolerance is taken from the first phase.
        html.AppendCell(
            9, 1, 1, "%s",
            ToleranceText(record.deviation[0][signal].Tolerance(verdict.ToleranceMultiplier()),
                          ToleranceStyle::PlusMinus)
                .c_str());
        for (const auto& phase : record.deviation) {
            // ResultCell returns a temporary string. Its c_str() stays valid because AppendCell
            // formats it before the full expression ends.
            html.AppendCell(9, 1, 1, "%s",
                            tested
                                ? ResultCell(phase[signal], verdict.ToleranceMultiplier()).c_str()
                                : kBlankCell);
        }
        html.EndRow();
    }
    html.EndTable();
    protocol.Conclusion(verdict.DeviationGroupPassed());
}

// Called only when the frequency group was tested, which is why there is no NotPerformed branch. A
// single untested signal still gets its row.
void AppendFrequency(ProtocolSections& protocol, const VerificationRecord& record,
                     const VerificationVerdict& verdict) {
    protocol.html.AppendSpacer();
    protocol.Heading(
        "Проверка диапазона и определение абсолютной погрешности регистратора при измерении "
        "отклонения частоты напряжения переменного тока.");
    protocol.Caption("в герцах");
    CHtmlText& html = protocol.html;
    html.BeginTable()
        .BeginRow()
        .AppendCell(8, 1, 1, "№ сигнала")
        .AppendCell(23, 1, 1, "Установленное значение отклонения частоты")
        .AppendCell(23, 1, 1, "Измеренное значение отклонения частоты")
        .AppendCell(23, 1, 1, "Пределы допускаемой абсолютной погрешности измерения")
        .AppendCell(23, 1, 1, "Абсолютная погрешность регистратора")
        .EndRow();
    // The upper bound is inclusive, so the table has kLastFrequencySignal + 1 rows.
    for (int signal = 0; signal <= kLastFrequencySignal; ++signal) {
        ValueCellStyle style = ProtocolStyle(verdict.SignalTested(signal));
        // The columns are headed as deviations from the nominal frequency, so the nominal goes
        // along with the style. No other table here sets an offset.
        style.offset = kNominalFrequency;
        html.BeginRow().AppendCell(10, 1, 1, "%d", signal + 1);
        // The header has five columns and the signal number takes one, so AppendValueCells has to
        // fill the other four.
        AppendValueCells(html, record.frequency[signal], verdict.ToleranceMultiplier(), style);
        html.EndRow();
    }
    html.EndTable();
    protocol.Conclusion(verdict.FrequencyGroupPassed());
}

void AppendUnbalance(ProtocolSections& protocol, const VerificationRecord& record,
                     const VerificationVerdict& verdict) {
    protocol.html.AppendSpacer();
    protocol.Heading(
        "Проверка диапазона и определение погрешности регистратора при измерении коэффициентов "
        "несимметрии напряжений по нулевой и обратной последовательности.");
    // The heading is already out at this point, so a check that was not done still shows in the
    // protocol.
    if (!verdict.GroupTested(SignalGroup::Unbalance)) {
        protocol.NotPerformed();
        return;
    }
    protocol.Caption("в процентах");
    CHtmlText& html = protocol.html;
    html.BeginTable()
        .BeginRow()
        .AppendCell(10, 1, 1, "№ сигнала")
        .AppendCell(10, 1, 1, "Проверяемая характеристика")
        .AppendCell(20, 1, 1, "Установленное значение")
        .AppendCell(20, 1, 1, "Измеренное значение")
        .AppendCell(20, 1, 1, "Пределы допускаемой абсолютной погрешности измерения")
        .AppendCell(20, 1, 1, "Абсолютная погрешность регистратора")
        .EndRow();
    for (int signal = kFirstUnbalanceSignal; signal < kVoltageSignalCount; ++signal) {
        const ValueCellStyle style = ProtocolStyle(verdict.SignalTested(signal));
        // Each signal takes two table rows, K0U and then K2U. The number cell spans both, so the
        // second row starts with the symbol; another number cell there would push its values one
        // column to the right.
        html.BeginRow()
            .AppendCell(10, 1, 2, "%d", signal + 1)
            .AppendCell(10, 1, 1, "%s", symbols::kK0u);
        AppendValueCells(html, record.k0u[signal], verdict.ToleranceMultiplier(), style);
        html.EndRow().BeginRow().AppendCell(10, 1, 1, "%s", symbols::kK2u);
        AppendValueCells(html, record.k2u[signal], verdict.ToleranceMultiplier(), style);
        html.EndRow();
    }
    html.EndTable();
    protocol.Conclusion(verdict.UnbalanceGroupPassed());
}

void AppendHarmonics(ProtocolSections& protocol, const VerificationRecord& record,
                     const VerificationVerdict& verdict) {
    protocol.Heading(
        FormatC("Проверка диапазона и определение погрешности регистратора при "
                "измерении коэффициентов гармонических составляющих напряжения %s.",
                symbols::kKun));
    // Untested signals are left out altogether here. A row stands for a harmonic order and merges
    // several signals, so an untested one has no row of its own that could be left blank.
    std::vector<int> tested;
    for (int signal = 0; signal < kVoltageSignalCount; ++signal) {
        if (verdict.SignalTested(signal)) {
            tested.push_back(signal);
        }
    }
    for (const double level : kHarmonicLevels) {
        // Levels are matched by exact comparison, so kHarmonicLevels must hold the very same
        // doubles as the nominal values in the record.
        const HarmonicLevelGroup group = GroupHarmonicLevel(record, level, tested);
        // A level that no tested signal carries gets no caption, table or conclusion.
        if (!group.AnyUsed()) {
            continue;
        }
        protocol.Caption("в процентах");
        CHtmlText& html = protocol.html;
        // The header makes 1 + 1 + 3 + 1 + 3 = 9 columns, which AppendHarmonicRows fills in the
        // same order: order, level, three measured values, tolerance, three errors.
        html.BeginTable()
            .BeginRow()
            .AppendCell(9, 1, 2, "n =")
            .AppendCell(9, 1, 2, "Установленное значение")
            .AppendCell(36, 3, 1, "Измеренное значение")
            .AppendCell(10, 1, 2, "Пределы допускаемой %s погрешности измерения",
                        HarmonicErrorKind(level))
            .AppendCell(36, 3, 1, "%s погрешность измерения", HarmonicErrorKindCapitalised(level))
            .EndRow();
        AppendPhaseHeaders(html, 12, 2);
        // The returned pass flag is not used; the conclusion comes from the verdict. A change to
        // the pass rule has to keep the two in agreement, or the highlighted cells will contradict
        // the conclusion.
        AppendHarmonicRows(html, group, verdict.ToleranceMultiplier(), ToleranceStyle::PlusMinus);
        html.EndTable();
        protocol.Conclusion(verdict.HarmonicLevelPassed(level));
    }
}

void AppendEventHeader(CHtmlText& html) {
    html.BeginRow()
        .AppendCell(10, 1, 1, "№ сигнала")
        .AppendCell(10, 1, 1, "Характеристика")
        .AppendCell(20, 1, 1, "Установленное значение")
        .AppendCell(20, 1, 1, "Измеренное значение")
        .AppendCell(20, 1, 1, "Пределы допускаемой абсолютной погрешности измерения")
        .AppendCell(20, 1, 1, "Абсолютная погрешность измерения")
        .EndRow();
}

// Takes the value as ValueBase, so depths, factors and durations share one row layout. The number
// and the symbol fill two of the six header columns and AppendValueCells the other four.
void AppendEventRow(CHtmlText& html, int signal, const char* symbol, const ValueBase& value,
                    double multiplier, bool tested) {
    ValueCellStyle style = ProtocolStyle(tested);
    style.noData = "Нет данных";
    html.BeginRow().AppendCell(10, 1, 1, "%d", signal + 1).AppendCell(10, 1, 1, "%s", symbol);
    AppendValueCells(html, value, multiplier, style);
    html.EndRow();
}

// Selects both the value and the symbol in AppendEventTable. The unit in the caption is passed
// separately, so the caller has to choose one that fits.
enum class EventQuantity { Level, Duration };

// One table of events: their depth or factor, or their duration.
void AppendEventTable(ProtocolSections& protocol, const VerificationRecord& record,
                      const VerificationVerdict& verdict, const char* unit, int first, int last,
                      EventQuantity quantity) {
    protocol.Caption(unit);
    CHtmlText& html = protocol.html;
    html.BeginTable();
    AppendEventHeader(html);
    // Both `first` and `last` are included.
    for (int signal = first; signal <= last; ++signal) {
        // The signal number alone tells a dip from an overvoltage, which lets the duration table
        // run across both kinds and still give each row its own symbol.
        const bool dip = signal <= kLastDipSignal;
        const bool tested = verdict.SignalTested(signal);
        if (quantity == EventQuantity::Level) {
            AppendEventRow(html, signal, dip ? symbols::kDipDepth : symbols::kOvervoltageFactor,
                           record.EventLevel(signal), verdict.ToleranceMultiplier(), tested);
        } else {
            AppendEventRow(html, signal,
                           dip ? symbols::kDipDuration : symbols::kOvervoltageDuration,
                           record.EventDuration(signal), verdict.ToleranceMultiplier(), tested);
        }
    }
    html.EndTable();
}

// With neither kind tested there is one joint heading and NotPerformed. Otherwise each tested kind
// gets its own level section, and a joint duration section follows.
void AppendEvents(ProtocolSections& protocol, const VerificationRecord& record,
                  const VerificationVerdict& verdict) {
    protocol.html.AppendSpacer();
    const bool dipsTested = verdict.GroupTested(SignalGroup::Dips);
    const bool overvoltagesTested = verdict.GroupTested(SignalGroup::Overvoltages);
    if (!dipsTested && !overvoltagesTested) {
        protocol.Heading(FormatC(
            "Проверка диапазона и определение абсолютной погрешности регистратора при измерении "
            "глубины провала напряжения %s, коэффициента временного перенапряжения %s и "
            "длительности провала напряжения и временного перенапряжения %s/%s",
            symbols::kDipDepth, symbols::kOvervoltageFactor, symbols::kDipDuration,
            symbols::kOvervoltageDuration));
        protocol.NotPerformed();
        return;
    }
    if (dipsTested) {
        protocol.Heading(
            FormatC("Проверка диапазона и определение абсолютной погрешности "
                    "регистратора при измерении глубины провала напряжения %s",
                    symbols::kDipDepth));
        AppendEventTable(protocol, record, verdict, "в процентах", kFirstEventSignal,
                         kLastDipSignal, EventQuantity::Level);
        protocol.Conclusion(verdict.DipGroupPassed());
    }
    if (overvoltagesTested) {
        protocol.Heading(
            FormatC("Проверка диапазона и определение абсолютной погрешности "
                    "регистратора при измерении коэффициента временного "
                    "перенапряжения %s",
                    symbols::kOvervoltageFactor));
        // Starts right after the last dip, so the two level tables neither overlap nor leave out
        // an event signal.
        AppendEventTable(protocol, record, verdict, "в отн. ед.", kLastDipSignal + 1,
                         kLastEventSignal, EventQuantity::Level);
        protocol.Conclusion(verdict.OvervoltageGroupPassed());
    }
    protocol.Heading(
        FormatC("Проверка диапазона и определение абсолютной погрешности "
                "регистратора при измерении длительности провала напряжения и "
                "временного перенапряжения %s/%s",
                symbols::kDipDuration, symbols::kOvervoltageDuration));
    // Reached when at least one kind was tested, yet the table covers both. Signals of the other
    // kind keep their rows, marked as untested through the style.
    AppendEventTable(protocol, record, verdict, "в мс", kFirstEventSignal, kLastEventSignal,
                     EventQuantity::Duration);
    protocol.Conclusion(verdict.DurationGroupPassed());
}

}  // namespace

void AppendMeasurementSections(ProtocolSections& protocol, const VerificationRecord& record,
                               const VerificationVerdict& verdict) {
    protocol.Heading(
        "Проверка диапазона и определение погрешности регистратора при измерении отклонения "
        "действующего значения напряжения основной частоты.");
    // The deviation group governs the next three sections too: if it was not tested, a single
    // NotPerformed stands for all four and the other headings are not written. An untested
    // frequency group is dropped without a heading, whereas AppendUnbalance reports its own
    // omission.
    if (verdict.GroupTested(SignalGroup::DeviationAndHarmonics)) {
        AppendVoltageDeviation(protocol, record, verdict);
        if (verdict.GroupTested(SignalGroup::Frequency)) {
            AppendFrequency(protocol, record, verdict);
        }
        AppendUnbalance(protocol, record, verdict);
        AppendHarmonics(protocol, record, verdict);
    } else {
        protocol.NotPerformed();
    }
    // Events do not depend on the deviation group, so this runs in both cases.
    AppendEvents(protocol, record, verdict);
}

}  // namespace tesmar
