#pragma once

#include <string>
#include <string_view>

#include "tesmar/core/verification_record.h"

namespace tesmar {

// The page the result dialog loads; the results go into its "measureResult" division.
inline constexpr std::string_view kResultPage =
    "<HTML>\r\n\t<BODY ID=\"CMeasureResultDlg\">\r\n\t\t\t\t<DIV "
    "id=measureResult></DIV>\r\n\t</BODY>"
    "\r\n</HTML>";

// The id of the division that receives the result document.
inline constexpr std::string_view kResultDivisionId = "measureResult";

// The result dialog's window title for a signal ("Сигнал №N", N = signal + 1).
std::string ResultTitle(int signal);

// The latest results of one test signal (0..25) as numbered tables, errors out of tolerance
// highlighted, judged within the tolerances of `kind`. Empty for an index outside the programme.
std::string ResultDocument(const VerificationRecord& record, int signal, VerificationKind kind);

}  // namespace tesmar
