#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tesmar/clock/clock.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"

namespace tesmar {

// A verification record written down as JSON: the kind, the serial number, the moment of the
// protocol, the step pages' entries, which measurement pages were shown with their item states,
// and the samples each measured quantity received.
struct RecordFile {
    VerificationRecord record;  // fresh and reset, then the listed samples added
    StepResults steps;
    SignalStateTable states;
    LocalTime localTime;
};

// A record file that cannot be used; the message names the offending field.
class RecordFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a record from JSON text. Every field is checked: a missing or unknown field, a wrong
// type or a value out of range is refused with RecordFileError.
RecordFile ParseRecordFile(std::string_view json);

// Reads the file, then as ParseRecordFile.
RecordFile LoadRecordFile(const std::filesystem::path& file);

// Writes a record down as ParseRecordFile reads it. A quantity keeps only its count and its
// deciding sample, so it is written as that sample once per sample taken, which reads back into
// the same count and sample and so into the same protocol.
std::string RecordFileText(const VerificationRecord& record, const StepResults& steps,
                           const SignalStateTable& states, const LocalTime& localTime);

}  // namespace tesmar
