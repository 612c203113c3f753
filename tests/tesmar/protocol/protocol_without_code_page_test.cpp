/*
 * Runs WriteProtocol in a program where no character conversion is available and expects a
 * reported failure for both forms. The replacement iconv_open applies to the whole test program,
 * so tests that need a working conversion cannot be linked into it.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <filesystem>

#include "tesmar/protocol/protocol_writer.h"
#include "tests/support/fake_seams.h"
#include "tests/tesmar/protocol/temp_folder.h"

// A machine without the Windows-1251 converter: this program's own iconv_open stands in for the
// C library's and finds no code page at all.
extern "C" iconv_t iconv_open(const char*, const char*) {
    // EINVAL with a result of -1 is how iconv_open reports a conversion it does not support.
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

namespace tesmar {
namespace {

TEST(ProtocolWithoutCodePage, EachFormIsReportedUnwrittenAndNothingIsLeftBehind) {
    for (const ProtocolForm form : {ProtocolForm::Interim, ProtocolForm::Final}) {
        SCOPED_TRACE(form == ProtocolForm::Final ? "final" : "interim");
        VerificationRecord record;
        // A known number spares the final form its question to the operator.
        record.serialNumber = 77;
        StepResults steps;
        SignalStateTable states;
        testing::TempFolder base;
        testing::FakeClock clock;
        testing::ScriptedPrompts prompts;
        testing::RecordingShell shell;

        const ProtocolOutcome outcome =
            WriteProtocol(record, steps, states, form, {base.path(), clock, prompts, shell});

        EXPECT_EQ(outcome.status, ProtocolStatus::WriteFailed);
        EXPECT_EQ(ProtocolStatusText(outcome.status), "Ошибка записи файла протокола");
        // The folder itself must exist, since is_empty throws for a missing path.
        EXPECT_TRUE(std::filesystem::is_empty(base.path() / "Protocol"));
        EXPECT_TRUE(shell.opened.empty());
    }
}

}  // namespace
}  // namespace tesmar
