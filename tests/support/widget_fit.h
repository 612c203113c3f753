#pragma once

// Checks of a laid-out window that both programs' layout tests share: what a person would see
// as a fault on the screen, each reported as one line that names the widget.

#include <QString>
#include <QStringList>

class QTextDocument;
class QWidget;

namespace bench::testing {

// Drop-down lists open with at most this many rows; longer lists scroll.
inline constexpr int kMaxPopupRows = 15;

// A label's or button's text cut off or not fitting its widget, a widget outside its parent or
// the window, two controls touching or on top of each other, a layout given less room than it
// needs, a short list that hides rows, a list header cut off without an ellipsis, a drop-down
// that opens with more than kMaxPopupRows rows, narrower than its longest entry or beyond the
// screen, a drop-down's field that shows the end of a long text instead of its start.
QStringList LayoutProblems(QWidget* window);

// Word-wrapped labels of the window that break `phrase` across two lines (a non-breaking
// space in the label counts as a space).
QStringList BrokenPhrases(QWidget* window, const QString& phrase);

// A shown window that reaches, with its frame, beyond the available area of its screen (under a
// panel or off the screen, where its close box may be out of reach); empty when it fits.
QString OffScreen(const QWidget* window);

// Words of a laid-out document that a line break splits ("Установленно|е").
QStringList BrokenWords(const QTextDocument& document);

// Makes DejaVu Sans the application's font, and the face that "MS Sans Serif" stands for;
// returns why not when the DejaVu fonts are not installed (empty on success).
QString UseDejaVuFonts(int pointSize = 9);

}  // namespace bench::testing
