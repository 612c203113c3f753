#pragma once

#include <string>

#include "tesmar/core/verification_record.h"

namespace tesmar {

// What the sheet's title depends on besides the page.
struct TitleContext {
    int serialNumber = -1;
    VerificationKind kind = VerificationKind::Primary;
    int returnPageIndex = -1;
};

// The sheet title shown while `page` (a wizard index) is active. Pages 0-6 and the completion
// page have fixed captions; steps 7-11 carry the recorder's serial number, except the
// instruments page of a primary verification cut short before any recorder was connected.
std::string PageTitle(int page, const TitleContext& context);

}  // namespace tesmar
