#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tesmar/core/close_query.h"

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/ui/wizard_context.h"

class QPushButton;
class QStackedWidget;

namespace tesmar {

class ProcedureRunner;
class SetupModeSwitch;
class WizardPage;

// The verification wizard: the thirteen pages in wizard order over a stacked widget, with
// Back, Next, Finish and Cancel. The navigation model decides every move; the sheet creates a
// page on its first visit and runs the handlers of every page made active on the way.
class CTesmarSheet : public QDialog {
    Q_OBJECT

public:
    // Wizard result when there is no server to reach the recorder through.
    static constexpr int kServerMissing = 3;

    using PageFactory = std::function<WizardPage*(int index, WizardContext&)>;

    // `makePage` builds the page of a wizard index; by default the wizard's own pages.
    explicit CTesmarSheet(WizardContext& context, PageFactory makePage = {},
                          QWidget* parent = nullptr);
    ~CTesmarSheet() override;

    // Attaches the server link and shows the wizard on the intro page (or `firstPage`); without a
    // server the operator is told why and the program ends. Modal: returns when the wizard closes.
    int Run(int firstPage = kIntroPage);
    // Attaches the server link and shows the intro page (or `firstPage`, for a verification
    // carried on) without waiting; false: no server.
    bool Open(int firstPage = kIntroPage);

    int CurrentIndex() const { return navigation_.Current(); }
    // The page of a wizard index, or nullptr before its first visit.
    WizardPage* Page(int index) const;

    QPushButton* BackButton() const { return back_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* FinishButton() const { return finish_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void Back();
    void Next();
    void Finish();
    // Cancel, Esc and the window's close button: the operator confirms first, while a procedure
    // of the page goes on (its own prompts wait for the answer). No keeps everything as it was;
    // Yes stops the procedure at its next answer, and the close follows once it has stopped, so
    // the closing never drives the recorder beside it. While the recorder is being returned to
    // setup mode on the way out, they close at once.
    void reject() override;

private:
    // Back, Next and Finish move only while nothing drives the recorder.
    bool MayLeave() const;
    // Disables the buttons and the page's controls while a procedure holds the page.
    void EnableButtons();
    // Goes on with a close that waited for the page's procedure, once it has ended.
    void CloseAfterExchange();
    // The check Next began on the page has ended.
    void NextDecided(NextVerdict verdict);
    void FinishDecided(bool close);
    // Holds back the prompts of every procedure while the close question is open.
    void HoldPrompts(bool hold);
    void LeaveRecorderInSetupModeThenClose();
    // The verification in progress as kept on disk: the page reached; on a confirmed close it is
    // kept aside, and the operator is told where.
    void KeepPageReached();
    void KeepUnfinished();
    void Carry(const std::vector<int>& path);
    WizardPage* Activate(int index);
    void ShowButtonsFor(int index);
    // "Далее >", or "Готово" on the last page.
    QPushButton* DefaultButton() const;
    // On arrival the operator types straight into the page's first field; a page without one
    // leaves the focus on the default button.
    void FocusFirstField(WizardPage* page);

    WizardContext& context_;
    PageFactory makePage_;
    WizardNavigation navigation_;
    std::array<WizardPage*, kPageCount> pages_{};
    QStackedWidget* stack_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
    QPushButton* cancel_;
    std::unique_ptr<SetupModeSwitch> closingSwitch_;
    ProcedureRunner* closing_;
    // The close question is open.
    bool asking_ = false;
    // The close was confirmed while the page's procedure ran: it follows the procedure's end.
    std::optional<CloseAnswer> closeAfterExchange_;
    // A confirmed close waits for the page's work on the record before keeping it aside.
    bool keepAfterExchange_ = false;
    // Next is being handled: a check that ends at once is taken up there.
    bool deciding_ = false;
    std::optional<NextVerdict> decided_;
    // A check ended while the close question was open: taken up when the answer is No.
    std::optional<NextVerdict> decidedWhileAsking_;
    // Finish ended, the wizard to close, while the close question was open.
    bool finishedWhileAsking_ = false;
};

}  // namespace tesmar
