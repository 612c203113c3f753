#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <vector>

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
    // Cancel, Esc and the window's close button: the operator confirms first. A procedure of
    // the page is stopped before that, so that the closing never drives the recorder beside it.
    // While the recorder is being returned to setup mode on the way out, they close at once.
    void reject() override;

private:
    // Back, Next and Finish move only while nothing drives the recorder.
    bool MayLeave() const;
    void EnableButtons();
    // Goes on with a close that waited for the page's procedure, once it has ended.
    void CloseAfterExchange();
    void LeaveRecorderInSetupModeThenClose();
    // The verification in progress as kept on disk: the page reached, or its end.
    void KeepPageReached();
    void EndProgress();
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
    // Cancel was pressed while the page's procedure ran: the close query follows its end.
    bool closeAfterExchange_ = false;
};

}  // namespace tesmar
