#pragma once

#include <string>
#include <string_view>

namespace tesmar {

// The protocol's HTML (UTF-8) printed as a PDF: A4 portrait, its fonts embedded so that the
// Cyrillic text can be copied and searched, no table row split across pages unless it is taller
// than a page, and "Страница N из M" at the foot of every page. Needs a QGuiApplication (the
// wizard's, or OffscreenGui in a command-line program).
std::string ProtocolPdf(std::string_view html);

}  // namespace tesmar
