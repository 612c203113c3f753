#pragma once

#include <QString>

#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar::testing {

// With the dips page current: pictures of it during the wait for the recording's start and with
// one signal passed and one failed, into `folder`. False when one could not be made.
bool ShootDipsPageAtWork(SheetHarness& h, const QString& folder);

}  // namespace tesmar::testing
