// Prints the size of the PDF of a whole primary verification's protocol and the time it takes
// to print it, the HTML's time alongside for comparison.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tesmar/print/offscreen_gui.h"
#include "tesmar/print/protocol_pdf.h"
#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/windows1251.h"

namespace {

using namespace tesmar;
using Stopwatch = std::chrono::steady_clock;

// At least one run is needed, as front() and back() are read below; an odd count leaves a single
// middle time, here index 5 / 2 = 2, the third of five.
constexpr int kRuns = 5;

// Counting in double keeps the fraction: 1,234,567 ns gives 1.234567, where whole milliseconds
// would give 1.
double Milliseconds(Stopwatch::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
    // Declared first, so it outlives every ProtocolPdf call below.
    const OffscreenGui gui;
    // Loaded once, before the loop, so reading the file counts in neither time.
    const RecordFile file =
        LoadRecordFile(std::string(TESMAR_PROTOCOL_GOLDEN_DIR) + "/primary_all_manual.json");

    std::vector<double> htmlTimes;
    std::vector<double> pdfTimes;
    std::string html;
    std::string pdf;
    for (int run = 0; run < kRuns; ++run) {
        const Stopwatch::time_point start = Stopwatch::now();
        html = ProtocolDocument({file.record, file.steps, file.states}, ProtocolForm::Final,
                                file.localTime);
        // One clock reading ends the HTML's time and starts the PDF's.
        const Stopwatch::time_point written = Stopwatch::now();
        pdf = ProtocolPdf(html);
        const Stopwatch::time_point printed = Stopwatch::now();
        htmlTimes.push_back(Milliseconds(written - start));
        pdfTimes.push_back(Milliseconds(printed - written));
    }
    // Once sorted, front() is the fastest run and back() the slowest; the same index may mean
    // different runs in the two lists.
    std::sort(htmlTimes.begin(), htmlTimes.end());
    std::sort(pdfTimes.begin(), pdfTimes.end());
    std::printf("final protocol of a whole primary verification, 26 signals (%d runs)\n", kRuns);
    // The size is that of the last run's text in Windows-1251, converted outside the timed span.
    std::printf("HTML:  %8zu bytes   built in %7.1f ms (median; %.1f to %.1f)\n",
                HtmlToWindows1251(html).size(), htmlTimes[kRuns / 2], htmlTimes.front(),
                htmlTimes.back());
    std::printf("PDF:   %8zu bytes printed in %7.1f ms (median; %.1f to %.1f)\n", pdf.size(),
                pdfTimes[kRuns / 2], pdfTimes.front(), pdfTimes.back());
    return 0;
}
