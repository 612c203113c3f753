#include "tesmar/ui/tesmar_sheet.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include "tesmar/core/page_titles.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/adapters/work_thread.h"
#include "tesmar/ui/pages/wizard_pages.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"
#include "tesmar/ui/wizard_page.h"

namespace tesmar {

namespace {

constexpr const char* kServerMissingText = "Модуль протокола Modbus не установлен";

// Where the operator types a value or picks one.
bool IsInputField(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The page's first input field in Tab order that the operator can reach, or none.
QWidget* FirstInputField(QWidget* page) {
    for (QWidget* widget = page->nextInFocusChain(); widget != page;
         widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && IsInputField(widget) && widget->isVisibleTo(page) &&
            widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            return widget;
        }
    }
    return nullptr;
}

// A control where Enter starts a new line or belongs to the text, not to the default button.
bool IsMultiLine(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)) {
            return true;
        }
    }
    return false;
}

}  // namespace

CTesmarSheet::CTesmarSheet(WizardContext& context, PageFactory makePage, QWidget* parent)
    : QDialog(parent),
      context_(context),
      makePage_(makePage ? std::move(makePage) : PageFactory(&MakeWizardPage)),
      navigation_(context.record.returnPageIndex, context.record.kind),
      stack_(new QStackedWidget(this)),
      back_(new QPushButton(QStringLiteral("< &Назад"), this)),
      next_(new QPushButton(QStringLiteral("&Далее >"), this)),
      finish_(new QPushButton(QStringLiteral("Готово"), this)),
      cancel_(new QPushButton(QStringLiteral("Отмена"), this)),
      closing_(new ProcedureRunner(context.clock, this)) {
    setWindowIcon(QIcon(QString::fromUtf8(artwork::kIcon)));
    setSizeGripEnabled(false);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(finish_);
    buttons->addSpacing(8);
    buttons->addWidget(cancel_);

    // One size from the first page to the last: the page room and the margins a page's own
    // layout keeps around it. Pages lay themselves out within it.
    const int pageMargin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    stack_->setFixedSize(WizardPageSize(font()) + QSize(2 * pageMargin, 2 * pageMargin));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stack_, 1);
    layout->addWidget(separator);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter presses "Далее >" (or "Готово"), except in a control that takes Enter as text; a
    // button that has the focus is pressed by Enter itself.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !qobject_cast<QPushButton*>(now)) {
            DefaultButton()->setDefault(!IsMultiLine(now));
        }
    });
    connect(back_, &QPushButton::clicked, this, &CTesmarSheet::Back);
    connect(next_, &QPushButton::clicked, this, &CTesmarSheet::Next);
    connect(finish_, &QPushButton::clicked, this, &CTesmarSheet::Finish);
    connect(cancel_, &QPushButton::clicked, this, &CTesmarSheet::reject);
    connect(closing_, &ProcedureRunner::finished, this, [this] {
        context_.prompts.SetWaitCursor(false);
        QDialog::reject();
    });
}

CTesmarSheet::~CTesmarSheet() {
    // Work the pages handed away (Finish's, the saves) refers to them and to the verification:
    // all of it is done before anything goes, and nothing saved is dropped.
    if (context_.progress) {
        context_.progress->Drain();
    }
    if (context_.work) {
        context_.work->Drain();
    }
    // Pages go in reverse order of construction; the instruments page stores its histories then.
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
        delete *it;
        *it = nullptr;
    }
}

bool CTesmarSheet::Open(int firstPage) {
    if (!context_.recorder) {
        context_.prompts.Message(kServerMissingText, MessageIcon::None);
        return false;
    }
    // With the debug flag every frame is traced, from the line's first exchange on.
    if (context_.record.debug) {
        context_.recorder->Line().Send(Request::Trace(kTraceFrames), {});
    }
    Carry(navigation_.Start(firstPage));
    show();
    return true;
}

int CTesmarSheet::Run(int firstPage) {
    if (!Open(firstPage)) {
        return kServerMissing;
    }
    return exec();
}

WizardPage* CTesmarSheet::Page(int index) const {
    return index >= 0 && index < kPageCount ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void CTesmarSheet::Back() {
    if (MayLeave()) {
        Carry(navigation_.Back());
        KeepPageReached();
    }
}

void CTesmarSheet::Next() {
    if (!MayLeave()) {
        return;
    }
    WizardPage* page = Page(navigation_.Current());
    deciding_ = true;
    NextVerdict verdict = page ? page->OnWizardNext() : NextVerdict::Pass;
    deciding_ = false;
    if (decided_) {
        verdict = *std::exchange(decided_, std::nullopt);
    } else if (page && page->ExchangeRunning()) {
        // The page's check talks to the recorder: the wizard moves when it has ended.
        EnableButtons();
        return;
    }
    Carry(navigation_.Next(verdict));
    // Also after a refusal: the entries checked, the connection made or not, are kept.
    KeepPageReached();
}

void CTesmarSheet::NextDecided(NextVerdict verdict) {
    if (deciding_) {
        decided_ = verdict;
        return;
    }
    // A close confirmed meanwhile goes first; one still asked about waits for the answer.
    if (closeAfterExchange_ || closing_->Running()) {
        return;
    }
    if (asking_) {
        decidedWhileAsking_ = verdict;
        return;
    }
    Carry(navigation_.Next(verdict));
    KeepPageReached();
}

void CTesmarSheet::KeepPageReached() {
    if (context_.progress) {
        context_.progress->PageReached(navigation_.Current());
    }
}

void CTesmarSheet::KeepUnfinished() {
    if (context_.progress) {
        context_.progress->CloseUnfinished();
    }
}

void CTesmarSheet::Finish() {
    if (navigation_.Current() != kCompletionPage || !MayLeave()) {
        return;
    }
    // Finish itself lets the verification kept on disk go, or keeps it when its files could not
    // be written. Finish that goes on away from the window answers with finishDecided().
    WizardPage* page = Page(kCompletionPage);
    if (page->OnWizardFinish()) {
        accept();
    } else if (page->ExchangeRunning()) {
        EnableButtons();
    }
}

void CTesmarSheet::FinishDecided(bool close) {
    // A close confirmed meanwhile goes its own way; one still asked about waits for the answer.
    if (asking_) {
        finishedWhileAsking_ = close;
        return;
    }
    if (close && !closeAfterExchange_ && !closing_->Running()) {
        accept();
    }
}

void CTesmarSheet::reject() {
    if (closing_->Running()) {
        closing_->Cancel();
        return;
    }
    if (asking_ || closeAfterExchange_) {
        return;
    }
    // The page's procedure goes on while the operator answers; its own prompts wait.
    asking_ = true;
    HoldPrompts(true);
    const CloseAnswer answer = AskToClose(context_.prompts, context_.record.portOpen);
    asking_ = false;
    if (answer == CloseAnswer::Stay) {
        HoldPrompts(false);
        if (const auto verdict = std::exchange(decidedWhileAsking_, std::nullopt)) {
            NextDecided(*verdict);
        }
        if (std::exchange(finishedWhileAsking_, false)) {
            accept();
        }
        return;
    }
    decidedWhileAsking_.reset();
    // Finish ended while the question was open: the verification is finished; the close follows.
    finishedWhileAsking_ = false;
    // The page's work still uses the record: it is kept once the work has stopped.
    WizardPage* current = Page(navigation_.Current());
    keepAfterExchange_ = current && current->RecordInUse();
    if (!keepAfterExchange_) {
        KeepUnfinished();
    }
    closeAfterExchange_ = answer;
    if (WizardPage* page = Page(navigation_.Current())) {
        // Stopped at its next answer: at once between steps, or once the exchange under way is
        // complete.
        page->CancelExchange();
    }
    HoldPrompts(false);
    EnableButtons();
    CloseAfterExchange();
}

void CTesmarSheet::HoldPrompts(bool hold) {
    if (WizardPage* page = Page(navigation_.Current())) {
        page->HoldPrompts(hold);
    }
}

bool CTesmarSheet::MayLeave() const {
    const WizardPage* page = Page(navigation_.Current());
    return !closing_->Running() && !closeAfterExchange_ && !(page && page->ExchangeRunning());
}

void CTesmarSheet::EnableButtons() {
    WizardPage* page = Page(navigation_.Current());
    // A quiet procedure (the clock's refresh) keeps the wizard on the page without greying it.
    const bool held = closing_->Running() || closeAfterExchange_ || (page && page->ControlsHeld());
    back_->setEnabled(!held && navigation_.Current() != kIntroPage);
    next_->setEnabled(!held);
    finish_->setEnabled(!held);
    if (page && !closing_->Running()) {
        page->SetControlsEnabled(!held);
    }
}

void CTesmarSheet::CloseAfterExchange() {
    const WizardPage* page = Page(navigation_.Current());
    if (!closeAfterExchange_ || (page && page->ExchangeRunning())) {
        return;
    }
    const CloseAnswer answer = *std::exchange(closeAfterExchange_, std::nullopt);
    if (std::exchange(keepAfterExchange_, false)) {
        KeepUnfinished();
    }
    if (answer == CloseAnswer::CloseAfterSetupMode) {
        LeaveRecorderInSetupModeThenClose();
    } else {
        QDialog::reject();
    }
}

void CTesmarSheet::LeaveRecorderInSetupModeThenClose() {
    // The page's timers stop before the closing switch drives the recorder.
    if (WizardPage* page = qobject_cast<WizardPage*>(stack_->currentWidget())) {
        page->OnKillActive();
    }
    stack_->setEnabled(false);
    // The program is closing: a recorder that does not answer must not keep it open with errors.
    closingSwitch_ = std::make_unique<SetupModeSwitch>(
        *context_.recorder, context_.clock,
        SetupModeSwitch::Options{.askConfirmation = true, .silent = true});
    context_.prompts.SetWaitCursor(true);
    closing_->Run(*closingSwitch_);
    EnableButtons();
}

void CTesmarSheet::Carry(const std::vector<int>& path) {
    if (path.empty()) {
        return;
    }
    if (WizardPage* leaving = qobject_cast<WizardPage*>(stack_->currentWidget())) {
        leaving->OnKillActive();
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        WizardPage* page = Activate(path[i]);
        if (i + 1 < path.size()) {
            page->OnKillActive();
        }
    }
}

WizardPage* CTesmarSheet::Activate(int index) {
    WizardPage*& page = pages_[static_cast<std::size_t>(index)];
    if (!page) {
        page = makePage_(index, context_);
        stack_->addWidget(page);
        connect(page, &WizardPage::exchangeChanged, this, &CTesmarSheet::EnableButtons);
        connect(page, &WizardPage::nextDecided, this, &CTesmarSheet::NextDecided);
        connect(page, &WizardPage::finishDecided, this, &CTesmarSheet::FinishDecided);
        // Queued: a page may start its next procedure as the last one ends, and a close waiting
        // for the page must see where it stands then, not in between.
        connect(page, &WizardPage::exchangeChanged, this, &CTesmarSheet::CloseAfterExchange,
                Qt::QueuedConnection);
    }
    stack_->setCurrentWidget(page);
    const auto& record = context_.record;
    setWindowTitle(QString::fromStdString(
        PageTitle(index, {record.serialNumber, record.kind, record.returnPageIndex})));
    ShowButtonsFor(index);
    page->OnSetActive();
    FocusFirstField(page);
    return page;
}

void CTesmarSheet::ShowButtonsFor(int index) {
    EnableButtons();
    next_->setVisible(index != kCompletionPage);
    finish_->setVisible(index == kCompletionPage);
    DefaultButton()->setDefault(true);
}

QPushButton* CTesmarSheet::DefaultButton() const {
    return navigation_.Current() == kCompletionPage ? finish_ : next_;
}

void CTesmarSheet::FocusFirstField(WizardPage* page) {
    if (QWidget* field = FirstInputField(page)) {
        field->setFocus();
    } else {
        DefaultButton()->setFocus();
    }
}

}  // namespace tesmar
