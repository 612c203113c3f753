#pragma once

class QComboBox;

namespace tesmar {

// Drop-down lists open with at most this many rows and scroll the rest.
inline constexpr int kDropDownRows = 15;

// Keeps a long list (51, 101, 255 entries) from opening as tall as the screen: some styles
// place a list over its box at full length unless told otherwise.
void LimitDropDown(QComboBox* list);

// Opens the list as wide as its longest entry (within the screen) where the field is narrower,
// so long entries that differ only towards their end can be told apart. Call it once the
// entries are in.
void WidenDropDown(QComboBox* list);

}  // namespace tesmar
