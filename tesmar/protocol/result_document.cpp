/*
 * Builds the HTML tables that show the results of one signal. ResultDocument creates a
 * ResultTables, which holds the growing text, the next table number and the tolerance multiplier,
 * and passes it to the Append functions that suit the signal's number. These get the text from
 * Start, write a header and rows, and must end their table before Start is called again, because
 * the tables follow one another in the same text. Whoever has nothing to show must not call Start,
 * since that already writes a caption and uses up a number.
 */
#include "tesmar/protocol/result_document.h"

#include "tesmar/protocol/c_format.h"
#include "tesmar/protocol/harmonic_levels.h"
#include "tesmar/protocol/html_symbols.h"
#include "tesmar/protocol/html_text.h"
#include "tesmar/protocol/result_cell.h"
#include "tesmar/protocol/signal_ranges.h"
#include "tesmar/protocol/table_cells.h"

namespace tesmar {
namespace {

using namespace signal_ranges;

// Tables numbered from 1, each after its caption, consecutive ones apart by a spacer.
class ResultTables {
public:
    explicit ResultTables(double multiplier) : multiplier(multiplier) {}

    const double multiplier;  // of the tolerances, by the kind of verification

    CHtmlText& Start(const std::string& title, std::string_view unit) {
        // The first call finds number_ at 1 and adds no spacer; the caption then raises it to 2,
        // so the second call puts a spacer before table 2.
        if (number_ > 1) {
            html_.AppendSpacer();
        }
        html_.AppendTableCaption(number_++, title, unit);
        return html_.BeginTable();
    }
    CHtmlText& Html() { return html_; }

private:
    CHtmlText html_;
    int number_ = 1;
};

void AppendVoltageDeviation(ResultTables& tables, const VerificationRecord& record, int signal) {
    CHtmlText& html =
        tables.Start("Отклонение действующего значения напряжения основной частоты", "в процентах");
    // The header has 1 + 3 + 3 + 1 + 3 = 11 columns, and the value row below must fill them in
    // that order. Each 27 wide group is split into three phase columns of 9, the width given to
    // AppendPhaseHeaders.
    html.BeginRow()
        .AppendCell(7, 1, 2, "Номинал в РК, В")
        .AppendCell(27, 3, 1, "Установленное значение отклонения напряжения")
        .AppendCell(27, 3, 1, "Измеренное значение отклонения напряжения")
        .AppendCell(9, 1, 2, "Предел допускаемой абсолютной погрешности")
        .AppendCell(27, 3, 1, "Абсолютная погрешность регистратора")
        .EndRow();
    AppendPhaseHeaders(html, 9, 3);
    // The nominal voltage is stored in hundredths: a code of 5774 prints as 57.740. Dividing by
    // 100.0 and not 100 keeps the decimals.
    html.BeginRow().AppendCell(7, 1, 1, "%.03f",
                               kVoltageSignals[signal].nominalVoltageCode / 100.0);
    for (const auto& phase : record.deviation) {
        html.AppendCell(9, 1, 1, "%.03f", phase[signal].deviation);
    }
    for (const auto& phase : record.deviation) {
        // The measured value is worked out from the set value and the error as printed, so the row
        // adds up for the reader: set 5.000 with an error of 0.012 gives 5.012.
        html.AppendCell(9, 1, 1, "%.03f", ShownError(phase[signal]) + phase[signal].deviation);
    }
    // One limit column serves the three phases and is filled from the first of them.
    html.AppendCell(9, 1, 1, "%.03f", record.deviation[0][signal].Tolerance(tables.multiplier));
    for (const auto& phase : record.deviation) {
        // The finished cell goes in as an argument to "%s", so that its markup is not read as a
        // format string.
        html.AppendCell(9, 1, 1, "%s", ResultCell(phase[signal], tables.multiplier).c_str());
    }
    html.EndRow().EndTable();
}

void AppendFrequency(ResultTables& tables, const Frequency& frequency) {
    CHtmlText& html = tables.Start("Отклонение частоты напряжения переменного тока.", "в герцах");
    html.BeginRow()
        .AppendCell(23, 1, 1, "Установленное значение отклонения частоты")
        .AppendCell(23, 1, 1, "Измеренное значение отклонения частоты")
        .AppendCell(23, 1, 1, "Предел допускаемой абсолютной погрешности")
        .AppendCell(23, 1, 1, "Абсолютная погрешность регистратора")
        .EndRow()
        .BeginRow();
    // The columns speak of deviations from the nominal frequency, so the nominal is handed over as
    // the offset.
    AppendValueCells(html, frequency, tables.multiplier, {.offset = kNominalFrequency});
    html.EndRow().EndTable();
}

void AppendUnbalanceRow(CHtmlText& html, const char* symbol, const ValueBase& value,
                        double multiplier) {
    html.BeginRow().AppendCell(10, 1, 1, "%s", symbol);
    AppendValueCells(html, value, multiplier, {});
    html.EndRow();
}

void AppendUnbalance(ResultTables& tables, const VerificationRecord& record, int signal) {
    CHtmlText& html = tables.Start(
        "Коэффициенты несимметрии напряжений по нулевой и обратной последовательности.",
        "в процентах");
    html.BeginRow()
        .AppendCell(10, 1, 1, "Проверяемая характеристика")
        .AppendCell(20, 1, 1, "Установленное значение")
        .AppendCell(20, 1, 1, "Измеренное значение")
        .AppendCell(20, 1, 1, "Предел допускаемой абсолютной погрешности")
        .AppendCell(20, 1, 1, "Абсолютная погрешность регистратора")
        .EndRow();
    AppendUnbalanceRow(html, symbols::kK0u, record.k0u[signal], tables.multiplier);
    AppendUnbalanceRow(html, symbols::kK2u, record.k2u[signal], tables.multiplier);
    html.EndTable();
}

void AppendHarmonics(ResultTables& tables, const VerificationRecord& record, int signal) {
    // GroupHarmonicLevel takes a list of signals; here the list holds just the one being shown.
    const int signals[] = {signal};
    for (const double level : kHarmonicLevels) {
        const HarmonicLevelGroup group = GroupHarmonicLevel(record, level, signals);
        // Tested before Start, so a level without used harmonics leaves neither an empty table nor
        // a gap in the numbering.
        if (!group.AnyUsed()) {
            continue;
        }
        CHtmlText& html = tables.Start(
            FormatC("Проверка диапазона и определение допускаемой %s погрешности измерения "
                    "коэффициентов гармонических составляющих напряжения %s",
                    HarmonicErrorKind(level), symbols::kKun),
            "в процентах");
        html.BeginRow()
            .AppendCell(9, 1, 2, "n =")
            .AppendCell(9, 1, 2, "Установленное значение")
            .AppendCell(36, 3, 1, "Измеренное значение")
            .AppendCell(10, 1, 2, "Допускаемая %s погрешность", HarmonicErrorKind(level))
            .AppendCell(36, 3, 1, "%s погрешность измерения", HarmonicErrorKindCapitalised(level))
            .EndRow();
        // Three phase columns of 12 fill each of the two groups of width 36 in the header above.
        AppendPhaseHeaders(html, 12, 2);
        AppendHarmonicRows(html, group, tables.multiplier, ToleranceStyle::Plain);
        html.EndTable();
    }
}

// The depth and duration tables word their missing-data texts differently (`noData`).
void AppendEventRow(CHtmlText& html, const char* symbol, const ValueBase& value, double multiplier,
                    const char* noData) {
    html.BeginRow().AppendCell(10, 1, 1, "%s", symbol);
    AppendValueCells(html, value, multiplier, {.noData = noData});
    html.EndRow();
}

void AppendEventHeader(CHtmlText& html) {
    // Shared by the level and the duration table. The five widths match the cells that
    // AppendEventRow writes, so change them together.
    html.BeginRow()
        .AppendCell(10, 1, 1, "Характеристика")
        .AppendCell(20, 1, 1, "Установленное значение")
        .AppendCell(20, 1, 1, "Измеренное значение")
        .AppendCell(20, 1, 1, "Предел допускаемой абсолютной погрешности")
        .AppendCell(20, 1, 1, "Абсолютная погрешность измерения")
        .EndRow();
}

void AppendEvent(ResultTables& tables, const VerificationRecord& record, int signal) {
    // ResultDocument calls this for event signals only, so a number above the last dip is an
    // overvoltage. The flag picks captions, symbols and the unit; the overvoltage factor is a
    // ratio and has no unit.
    const bool dip = signal <= kLastDipSignal;
    CHtmlText& level =
        dip ? tables.Start(std::string("Проверка диапазона и определение абсолютной погрешности "
                                       "регистратора при измерении глубины провала напряжения ") +
                               symbols::kDipDepth,
                           "в процентах")
            : tables.Start(FormatC("Проверка диапазона и определение абсолютной погрешности "
                                   "регистратора при измерении коэффициента временного "
                                   "перенапряжения %s",
                                   symbols::kOvervoltageFactor),
                           "");
    AppendEventHeader(level);
    AppendEventRow(level, dip ? symbols::kDipDepth : symbols::kOvervoltageFactor,
                   record.EventLevel(signal), tables.multiplier, "Нет даных");
    // The level table has to be closed before the next Start, which appends to the same text.
    level.EndTable();

    CHtmlText& duration =
        tables.Start(FormatC("Проверка диапазона и определение абсолютной погрешности "
                             "регистратора при измерении длительности %s",
                             dip ? "провала напряжения " : "временного перенапряжения "),
                     "в мс");
    AppendEventHeader(duration);
    AppendEventRow(duration, dip ? symbols::kDipDuration : symbols::kOvervoltageDuration,
                   record.EventDuration(signal), tables.multiplier, "Нет данных");
    duration.EndTable();
}

}  // namespace

std::string ResultTitle(int signal) {
    // Signals are counted from 0 in the code and from 1 for the operator: signal 0 is shown as
    // "Сигнал №1".
    return FormatC("Сигнал №%d", signal + 1);
}

std::string ResultDocument(const VerificationRecord& record, int signal, VerificationKind kind) {
    // The tolerances follow the `kind` argument and not record.kind, so a caller can show the same
    // samples judged as another kind of verification.
    ResultTables tables(ToleranceMultiplierFor(kind));
    if (signal >= 0 && signal < kVoltageSignalCount) {
        AppendVoltageDeviation(tables, record, signal);
        // Frequency and unbalance are checked on part of the voltage signals only, so their tables
        // depend on the signal number. Table numbers still run on without gaps, because a skipped
        // table takes none.
        if (signal <= kLastFrequencySignal) {
            AppendFrequency(tables, record.frequency[signal]);
        }
        if (signal >= kFirstUnbalanceSignal) {
            AppendUnbalance(tables, record, signal);
        }
        AppendHarmonics(tables, record, signal);
    } else if (signal >= kFirstEventSignal && signal < kSignalCount) {
        AppendEvent(tables, record, signal);
    }
    // A signal number outside both ranges is not an error: no table is started and the text comes
    // back without any.
    return tables.Html().Text();
}

}  // namespace tesmar
