#pragma once

#include <string_view>

#include "tesmar/protocol/html_text.h"

namespace tesmar {

// The protocol under construction: its text and the numbers the next section and table get.
// The conclusions it writes are decided by the verdict (tesmar/core/verdict.h).
class ProtocolSections {
public:
    CHtmlText html;
    int section = 4;  // sections 1 to 3 are fixed
    int table = 1;

    // A numbered heading; the next one gets the following number.
    CHtmlText& Heading(std::string_view text);
    // A numbered caption without a title; the next one gets the following number.
    CHtmlText& Caption(std::string_view unit);
    // The standard conclusion.
    CHtmlText& Conclusion(bool passed);
    // A check nobody performed is marked, but is not a failure of the recorder.
    CHtmlText& NotPerformed();
};

}  // namespace tesmar
