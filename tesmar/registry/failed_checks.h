#pragma once

#include <string>
#include <vector>

#include "tesmar/protocol/protocol_document.h"

namespace tesmar {

// A check the recorder did not pass, named as the registry's reasons name it, with the signals
// (numbered from 1, as the protocol numbers them) on which it failed; manual checks have none.
struct FailedCheck {
    std::string name;
    std::vector<int> signals;

    bool operator==(const FailedCheck&) const = default;
};

// The failed checks behind the protocol's verdict, in the protocol's order: empty exactly when
// the protocol's conclusion is positive. As in the protocol, a failed manual check ends the
// verification, so nothing after it is judged. Read from the verdict (tesmar/core/verdict.h)
// for the record's own kind of verification. A record whose climate check failed has no verdict
// on the recorder; callers refuse it before asking.
std::vector<FailedCheck> FailedChecks(const ProtocolSources& sources);

// The signals of the measurement pages (numbered from 1) that were never measured.
std::vector<int> UntestedSignals(const ProtocolSources& sources);

// "Не пройдена проверка: провалы и перенапряжения, сигналы 20, 23"; several checks are joined
// by "; " after "Не пройдены проверки: ".
std::string FailureReasons(const std::vector<FailedCheck>& checks);

}  // namespace tesmar
