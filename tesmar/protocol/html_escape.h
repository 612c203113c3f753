#pragma once

#include <string>
#include <string_view>

namespace tesmar {

// Operator-typed text made safe for HTML content: & < > become entities, so what was typed is
// shown rather than interpreted as markup.
std::string HtmlEscaped(std::string_view text);

}  // namespace tesmar
