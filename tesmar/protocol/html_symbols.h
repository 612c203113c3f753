#pragma once

// Symbols of the characteristics under test, as they appear in table cells and headings.
namespace tesmar::symbols {

inline constexpr const char* kK0u = "<b><i>K</i><font size=\"1\">0<i>U</i></font></b>";
inline constexpr const char* kK2u = "<b><i>K</i><font size=\"1\">2<i>U</i></font></b>";
inline constexpr const char* kKun = "<b><i>K<font size=\"1\">U(n)</font></i></b>";
inline constexpr const char* kDipDepth = "<b><i>&#948;U</i><font size=\"1\">п</font></b>";
inline constexpr const char* kOvervoltageFactor =
    "<b><i>K</i><font size=\"1\">пер<i>U</i></font></b>";
inline constexpr const char* kDipDuration = "<b><i>&#916;t</i><font size=\"1\">п</font></b>";
inline constexpr const char* kOvervoltageDuration =
    "<b><i>&#916;t</i><font size=\"1\">пер</font></b>";

}  // namespace tesmar::symbols
