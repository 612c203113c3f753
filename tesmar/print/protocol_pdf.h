#pragma once

#include <string>
#include <string_view>

namespace tesmar {

// The protocol's HTML (UTF-8) printed as a PDF: A4 portrait, its fonts embedded so that the
// Cyrillic text can be copied and searched, and "Страница N из M" at the foot of every page. Every
// text of the HTML is there, in order. A page break cuts no paragraph and no table row, does not
// come between a heading and what it leads into, nor between the date and the signature line;
// whatever would be cut starts the next page instead, unless it is taller than a page. Needs a
// QGuiApplication (the wizard's, or OffscreenGui in a command-line program).
std::string ProtocolPdf(std::string_view html);

}  // namespace tesmar
