/*
 * Feeds markup characters through the free-text fields of a step result and checks the final
 * protocol's HTML for their escaped form. ProtocolDocument returns the document as a string, so
 * nothing is written to disk.
 */
#include "tesmar/protocol/protocol_document.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmar {
namespace {

// What the operator typed is shown as typed, never interpreted as markup.
TEST(ProtocolDocument, OperatorTextsAreEscaped) {
    VerificationRecord record;
    record.serialNumber = 1;
    StepResults steps;
    steps.temperature = "<i>20";
    steps.humidity = "50&";
    steps.inspectionConfirmed = true;
    steps.insulationResistance = {"<1>", "2", "3", "4"};
    steps.insulationOk = steps.strengthPassed = true;
    steps.inputResistance = {"<r>", "", ""};
    steps.inputCapacitance = {"", "", "c&d"};
    // The blanks around the first two texts test trimming too: the expected cells end right at the
    // closing tag, as in ">a&lt;b</p>".
    steps.instruments[0] = {"  <script>x</script>  ", " a<b ", "c>d"};
    const SignalStateTable states;

    const std::string html =
        ProtocolDocument({record, steps, states}, ProtocolForm::Final, LocalTime{});

    // "50&%" includes the percent sign that follows the humidity, since a bare "50&" would also
    // match inside the correct "50&amp;%".
    for (const char* raw : {"<i>20", "50&%", "<1>", "<r>", "c&d", "<script>", "a<b", "c>d"}) {
        EXPECT_EQ(html.find(raw), std::string::npos) << raw;
    }
    for (const char* shown :
         {"Температура воздуха &lt;i&gt;20°C, влажность 50&amp;%.", ">&lt;1&gt;</p>",
          ">&lt;r&gt;</p>", ">c&amp;d</p>", ">&lt;script&gt;x&lt;/script&gt;</p>", ">a&lt;b</p>",
          ">c&gt;d</p>"}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace tesmar
