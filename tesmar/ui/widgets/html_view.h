#pragma once

#include <QTextBrowser>

namespace tesmar {

// The page's view of an HTML document (the calibrator settings of a signal): every text of a
// shown document is made small (HTML font size 2), and a right click opens no menu.
class CHtmlCtrl : public QTextBrowser {
    Q_OBJECT

public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Replaces the shown document with the description of a test signal (0..25); an unknown
    // signal leaves the view empty.
    void LoadDescription(int signal);
    // Replaces the shown document.
    void ShowDocument(const QString& html);
};

}  // namespace tesmar
