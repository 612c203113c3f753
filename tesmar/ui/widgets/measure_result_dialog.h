#pragma once

#include <QDialog>

#include "tesmar/core/verification_record.h"

class QTextBrowser;

namespace tesmar {

// The latest results of one test signal, "Сигнал №N", read from the record when the window
// opens: a resizable window with the program's icon, no buttons and no context menu.
class CMeasureResultDlg : public QDialog {
    Q_OBJECT

public:
    CMeasureResultDlg(const VerificationRecord& record, int signal, QWidget* parent = nullptr);

    int Signal() const { return signal_; }
    QTextBrowser* View() const { return view_; }

private:
    int signal_;
    QTextBrowser* view_;
};

}  // namespace tesmar
