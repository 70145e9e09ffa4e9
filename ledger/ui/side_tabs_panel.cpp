/*
 * Builds the side tabs and passes what the user does there to the CustomerEntryModel. The text
 * grid models point at grids held by that model, and its signals refresh them after a change.
 * Saving a call or searching the history reads the form's widgets into a CallEntry or a
 * HistoryFilter, hands it to the model and shows the outcome. The open tab and the two mode
 * buttons are kept in step by pcBugaChange and btnInputIncomClick, which block signals where one
 * would set off the other. A row of the courier list leaves through courierRowChosen.
 */
#include "ledger/ui/side_tabs_panel.h"

#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/call_log.h"
#include "ledger/courier_list.h"
#include "ledger/customer_entry_model.h"
#include "ledger/ui/entry_view_kit.h"
#include "widgets/key_router.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>

using namespace entry_view;
namespace {

const QColor kCallTextColor(246, 234, 128);
const QColor kHistoryHeader(128, 203, 246);
const QColor kHistoryOdd(198, 244, 239);
const QColor kHistoryEven(243, 218, 246);

// The call text column: yellow cells, the text word-wrapped; the row takes
// the height the text needs.
class CallTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class's paint is not called, so a selected cell keeps the yellow ground and black
    // text. The painter is shared with other cells, hence save and restore around the pen change.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->fillRect(option.rect, kCallTextColor);
        p->setPen(Qt::black);
        const QRect r = option.rect.adjusted(2, 2, -2, 0);
        p->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
        p->restore();
    }
    // Gives the row height for the wrapped text. The width comes from the table's column, since
    // the option's rectangle need not hold the final cell width when a size is asked for. The cast
    // requires that the delegate sits on a QTableView. Empty text keeps the base height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (text.isEmpty())
            return s;
        const int width = option.widget ? static_cast<const QTableView*>(option.widget)->columnWidth(index.column())
                                        : option.rect.width();
        // The 4 taken off match the margins of 2 left and right in paint, so the text wraps here
        // as it does when drawn. A column 104 wide wraps at 100. The minimum of 20 keeps a very
        // narrow column from asking for an enormous row, and the height of 100000 leaves the text
        // room to grow.
        const QRect need = option.fontMetrics.boundingRect(QRect(0, 0, qMax(20, width - 4), 100000),
                                                           Qt::AlignLeft | Qt::TextWordWrap, text);
        // A wrapped text 45 high gives a row of 50, unless the base hint is larger.
        s.setHeight(qMax(s.height(), need.height() + 5));
        return s;
    }
};

}  // namespace

// ===================================================================== set-up

SideTabsPanel::SideTabsPanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host,
                             std::function<QString()> consultantCode)
    : QObject(host), m_(model), u_(ui), host_(host), consultantCode_(std::move(consultantCode)),
      keys_(new KeyRouter(this)) {
    // buildGrids has to run first: buildHistory sets a styler on modifyModel_ straight away, and
    // the handlers connected later use the other grid models.
    buildGrids();
    buildCallPanel();
    buildHistory();
    buildCourierList();
}

void SideTabsPanel::buildGrids() {
    sangseModel_ = new TextGridModel(m_.statusBoardGrid(), true, host_);
    setupGridView(u_.sgSangse, sangseModel_, {18, 70, 300});
    u_.sgSangse->horizontalHeader()->setStretchLastSection(true);
    fitColumns(u_.sgSangse, {1}, "0000-00-00");
    headerColour(u_.sgSangse, kCaptionColor);
    callsModel_ = new TextGridModel(m_.callsGrid(), true, host_);
    setupGridView(u_.sgRepCall, callsModel_, CallListWidths());
    fitColumns(u_.sgRepCall, {1, 5}, "0000-00-00");
    // The call text takes the width the panel has left (600 on a wide
    // screen), so the promised date stays in sight on a narrow one; the text
    // wraps.
    u_.sgRepCall->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    headerColour(u_.sgRepCall, kCaptionColor);
    presentsModel_ = new TextGridModel(m_.presentsGrid(), true, host_);
    presentsModel_->setStyler([](int, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole)
            return int((column == 0 || column == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    });
    setupGridView(u_.sgPresent, presentsModel_, {35, 80, 200, 35, 400});
    headerColour(u_.sgPresent, kPresentHeader);
    hthModel_ = new TextGridModel(&m_.courierList(), true, host_);
    setupGridView(u_.sgHTH, hthModel_, courier::Widths());
    modifyModel_ = new TextGridModel(m_.historyGrid(), true, host_);
    // The courier list and the history are not in this loop. They follow their own signals below,
    // so changed() alone does not refresh them. The call list listens to both changed() and
    // callsChanged().
    for (TextGridModel* m : {sangseModel_, callsModel_, presentsModel_})
        connect(&m_, &CustomerEntryModel::changed, m, &TextGridModel::refresh);
    connect(&m_, &CustomerEntryModel::callsChanged, callsModel_, &TextGridModel::refresh);
    connect(&m_, &CustomerEntryModel::courierListChanged, hthModel_, &TextGridModel::refresh);
    connect(&m_, &CustomerEntryModel::historyChanged, modifyModel_, &TextGridModel::refresh);
    setupGridView(u_.sgModify, modifyModel_, {30, 70, 50, 70, 60, 80, 70, 70, 70, 40, 70, 70});
    fitColumns(u_.sgModify, {1, 6}, "0000-00-00");
    fitColumns(u_.sgModify, {2}, "00:00:00");
    fitColumns(u_.sgModify, {4}, "000-0000");
    fitColumns(u_.sgModify, {7, 8, 10, 11}, "00,000,000");
}

void SideTabsPanel::buildCallPanel() {
    Ui::TfrmRNCustom& u = u_;
    // Call panel: the memo, the promise tick and the paste button join the
    // controls of the form; the caption panel and the open/close panel stand
    // above the list.
    txtCallNY_ = new QPlainTextEdit(u.gbCall);
    txtCallNY_->setObjectName("txtCallNY");
    txtCallNY_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCallNY_->setMaximumHeight(64);
    cbCall_ = new QCheckBox(u.gbCall);
    cbCall_->setObjectName("cbCall");
    cbCall_->setToolTip("약속일자 저장");
    btnPaste_ = new QPushButton("붙여넣기", u.gbCall);
    btnPaste_->setObjectName("btnPaste");
    // The new places are given only when the form's group box has a grid layout; with another
    // layout the widgets stay where they are.
    if (auto* grid = qobject_cast<QGridLayout*>(u.gbCall->layout())) {
        // The panel as the desk shows it: the memo with copy and paste
        // beside it; below, the promised day with its tick box, the call's
        // state and the customer's state with their captions, and the save
        // button.  The call's date and time only identify a call picked from
        // the list: they are not shown.
        while (QLayoutItem* item = grid->takeAt(0))
            delete item;   // the widgets stay, only their places go
        if (u.txtCallNY) {
            // The form's one-line editor gives its place to the memo.
            u.txtCallNY->hide();
            // The memo already carries the name txtCallNY. Renaming the hidden editor keeps a
            // search by object name from finding the wrong one of the two.
            u.txtCallNY->setObjectName("txtCallNYLine");
        }
        for (QWidget* w : std::initializer_list<QWidget*>{u.lbCallDate, u.dtCallDate, u.dtCallTime})
            w->hide();
        u.lbCallPromise->setText("약속일자");
        auto* lbCallState = new QLabel("통화상태", u.gbCall);
        lbCallState->setObjectName("Label32");
        auto* lbUserState = new QLabel("통화결과", u.gbCall);
        lbUserState->setObjectName("Label33");
        auto* promise = new QHBoxLayout;
        promise->setSpacing(5);
        promise->addWidget(u.dtCallPromise);
        promise->addWidget(cbCall_);
        promise->addStretch();
        grid->addWidget(txtCallNY_, 0, 0, 2, 4);
        grid->addWidget(u.btnCopy, 0, 4);
        grid->addWidget(btnPaste_, 1, 4);
        grid->addWidget(u.lbCallPromise, 2, 0);
        grid->addLayout(promise, 2, 1);
        grid->addWidget(lbCallState, 2, 2);
        grid->addWidget(u.cbCallState, 2, 3);
        grid->addWidget(u.cmdSaveCall, 2, 4);
        grid->addWidget(lbUserState, 3, 2);
        grid->addWidget(u.cbUserState, 3, 3);
        // Spare width goes to columns 1 and 3 in the ratio 1 to 2: of 90 spare pixels about 30 go
        // to the promised day and 60 to the state boxes. The other columns keep the width they
        // need.
        for (int c = 0; c < 5; ++c)
            grid->setColumnStretch(c, c == 3 ? 2 : c == 1 ? 1 : 0);
    }
    // The list keeps the height the panel does not need.
    u.gbCall->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    u.btnCopy->setText("복사하기");
    u.cmdSaveCall->setText("저 장");
    u.btnCopy->setEnabled(true);
    u.cmdSaveCall->setEnabled(true);
    u.gbCall->setTitle("통화내용 입력");
    u.gbCall->hide();
    Panel7_ = new QLabel("고객 통화 내역", u.tsSangse);
    Panel7_->setObjectName("Panel7");
    Panel7_->setAlignment(Qt::AlignCenter);
    Panel7_->setStyleSheet("background-color: rgb(96, 72, 140); color: white; font-weight: bold;");
    pnInputCall_ = new QPushButton("통화 입력하기", u.tsSangse);
    pnInputCall_->setObjectName("pnInputCall");
    if (auto* box = qobject_cast<QBoxLayout*>(u.tsSangse->layout())) {
        // Both widgets go in at the same position, so the second pushes the first down. With the
        // list at 2 the button takes 2, then the caption takes 2, which gives caption, button,
        // list from top to bottom.
        const int at = box->indexOf(u.sgRepCall);
        box->insertWidget(at, pnInputCall_);
        box->insertWidget(at, Panel7_);
    }
    // A QLabel has no clicked signal, so the click is caught in eventFilter.
    Panel7_->installEventFilter(this);
    connect(pnInputCall_, &QPushButton::clicked, this, [this] { pnInputCallClick(); });
    connect(u.sgRepCall, &QTableView::clicked, this,
            [this](const QModelIndex& i) { sgRepCallClick(callsModel_->gridRow(i.row())); });
    connect(u.cmdSaveCall, &QPushButton::clicked, this, [this] { cmdSaveCallClick(); });
    connect(u.btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnPaste_, &QPushButton::clicked, this, [this] { btnPasteClick(); });
    u.cbCallState->clear();
    // The order matters: cmdSaveCallClick stores the index of the chosen entry and not its text,
    // so the number in front of each text must equal its position. "3: 장기출장" is saved as 3.
    u.cbCallState->addItems({"0: 통화정상", "1: 통화중", "2: 부재중", "3: 장기출장", "4: 통화거부", "5: 불통", "6: 요구사항"});
    u.sgRepCall->setItemDelegateForColumn(3, new CallTextDelegate(u.sgRepCall));
    u.sgRepCall->setWordWrap(true);
    // Makes the view ask the delegate's sizeHint for the row heights; without it a long call text
    // would be cut off at the default height.
    u.sgRepCall->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void SideTabsPanel::buildHistory() {
    Ui::TfrmRNCustom& u = u_;
    connect(u.cmdSearch, &QPushButton::clicked, this, [this] { cmdSearchClick(); });
    const std::pair<QLineEdit*, HistoryRangeFields::Field> fields[] = {
        {u.txtFSNum, HistoryRangeFields::FS},
        {u.txtFLNum, HistoryRangeFields::FL},
        {u.txtTSNum, HistoryRangeFields::TS},
        {u.txtTLNum, HistoryRangeFields::TL}};
    for (auto [edit, field] : fields)
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& t) { historyRangeChanged(field, t); });
    // Changing either date ticks the date filter, so a chosen period takes part in the search
    // without a further click.
    connect(u.dtStart, &QDateEdit::dateChanged, this, [this] { u_.cbViewDate->setChecked(true); });
    connect(u.dtLast, &QDateEdit::dateChanged, this, [this] { u_.cbViewDate->setChecked(true); });
    u.cbViewDate->setChecked(true);
    u.cbViewDate->setText("조회 기간 검색");
    u.cbCNum->setText("고객번호 검색");
    u.cbOnlyChange->setText("접수일, 총금액, 계약금, 할부개월 변경건만 조회");
    Panel9_ = new QLabel("조회 중입니다...", u.tsModify);
    Panel9_->setObjectName("Panel9");
    Panel9_->setAlignment(Qt::AlignCenter);
    Panel9_->setStyleSheet("background-color: rgb(243, 218, 246); border: 1px solid gray;");
    Panel9_->hide();
    modifyModel_->setStyler([](int row, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole) {
            if (row < 2)
                return kHistoryHeader;
            // One history entry covers two grid rows, so the colour changes every second row. Rows
            // 0 and 1 are the header; rows 2 and 3 give 1 and get the odd colour, rows 4 and 5
            // give 2 and get the even one.
            return (row / 2) % 2 == 1 ? kHistoryOdd : kHistoryEven;
        }
        if (role == Qt::TextAlignmentRole) {
            if (column == 0 || column >= 7)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (column == 1 || column == 2 || column == 4 || column == 6)
                return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    });
    // Enter in the range fields moves on to the search button.
    keys_->onKeyPress({u.txtFSNum, u.txtFLNum, u.txtTSNum, u.txtTLNum}, [this](QWidget*, QKeyEvent* k) {
        // With another tab in front the key is left alone, as the search button is then out of
        // sight.
        if (!IsEnterKey(k) || u_.pcBuga->currentWidget() != u_.tsModify)
            return false;
        u_.cmdSearch->setFocus();
        return true;
    });
    keys_->onFocus({u.txtFSNum, u.txtFLNum, u.txtTSNum, u.txtTLNum},
                   [this](QWidget* w, bool in) { focusColour(w, in, host_->palette().color(QPalette::Base)); });
}

void SideTabsPanel::buildCourierList() {
    Ui::TfrmRNCustom& u = u_;
    connect(u.pcBuga, &QTabWidget::currentChanged, this, [this] { pcBugaChange(); });
    connect(u.btnInputIncom, &QToolButton::clicked, this, [this] { btnInputIncomClick(); });
    // Both mode buttons share one handler, which finds the wanted tab from the checked state of
    // btnInputNew.
    connect(u.btnInputNew, &QToolButton::clicked, this, [this] { btnInputIncomClick(); });
    u.btnInputIncom->setToolTip("CMS를 제외한 개별 고객 입금처리하기");
    u.btnInputNew->setToolTip("택배파일로 등록된 고객에게 전화하여 확인하기");
    u.sgHTH->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(u.sgHTH, &QTableView::doubleClicked, this, [this] { sgHTHDblClick(); });
    // Any character key on the list puts its current row into the form.
    keys_->onKeyPress({u.sgHTH}, [this](QWidget*, QKeyEvent* k) {
        // Tab carries a text character in Qt and would pass as a character key, so it is taken out
        // first and keeps moving the focus. Arrow keys have no text and go on moving through the
        // list; Enter and Escape are named so that they count whatever text they carry.
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (tab || (k->text().isEmpty() && !IsEnterKey(k) && k->key() != Qt::Key_Escape))
            return false;
        sgHTHDblClick();
        return true;
    });
}

// A click on the call list's caption closes the call panel.
bool SideTabsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel7_ && event->type() == QEvent::MouseButtonRelease) {
        Panel7Click();
        return true;
    }
    return false;
}

// ===================================================================== call panel

void SideTabsPanel::pnInputCallClick() {
    if (u_.gbCall->isVisible()) {
        Panel7Click();
        return;
    }
    u_.gbCall->show();
    // The caption names what the next click does, so it has to change together with the panel's
    // visibility, here and in Panel7Click.
    pnInputCall_->setText("통화 입력 감추기");
    txtCallNY_->setFocus();
}

void SideTabsPanel::Panel7Click() {
    u_.gbCall->hide();
    pnInputCall_->setText("통화 입력하기");
}

// Copies a listed call into the entry panel, but only while that panel is open. A hidden panel
// keeps its contents when the list is clicked.
void SideTabsPanel::sgRepCallClick(int gridRow) {
    if (!u_.gbCall->isVisible())
        return;
    const std::optional<ListedCall> c = CallFromListRow(m_.calls(), gridRow);
    if (!c)
        return;   // the blank row carries no call
    // Without a promise the day field keeps its old date. The cleared tick stops that date from
    // being saved.
    cbCall_->setChecked(c->promise.has_value());
    if (c->promise)
        u_.dtCallPromise->setDate(*c->promise);
    u_.dtCallDate->setDate(c->date);
    u_.dtCallTime->setTime(QTime::fromString(c->time, "HH:mm"));
    // Remembered so that cmdSaveCallClick can tell a copied call from a new one. The text is
    // compared with the time field as "HH:mm", so the two must use the same form.
    listedCallTime_ = c->time;
    txtCallNY_->setPlainText(c->text);
    txtCallNY_->setFocus();
}

// Saves the memo as a new call or as a rewrite of a listed one; the model decides and may ask the
// user through the callback. Both halves of the customer number must be filled, because they are
// joined into one key. What happens to the form afterwards depends on the action the model
// reports.
void SideTabsPanel::cmdSaveCallClick() {
    Ui::TfrmRNCustom& u = u_;
    if (!m_.db() || u.txtRegCFNum->text().isEmpty() || u.txtRegCLNum->text().isEmpty())
        return;
    CallEntry e;
    e.customerNumber = u.txtRegCFNum->text() + u.txtRegCLNum->text();
    // Calling an empty std::function throws, so a panel made without one sends an empty code
    // instead.
    e.consultantCode = consultantCode_ ? consultantCode_() : QString();
    e.text = txtCallNY_->toPlainText();
    e.callDate = u.dtCallDate->date();
    // Only a call copied from the list (date and time still as copied) is
    // looked up for rewriting; a fresh entry is always a new call.
    if (listedCallTime_ && u.dtCallTime->time().toString("HH:mm") == *listedCallTime_)
        e.listedTime = listedCallTime_;
    if (cbCall_->isChecked())
        e.promise = u.dtCallPromise->date();
    // A combo box with nothing chosen has index -1, which is stored as 0.
    e.callState = qMax(0, u.cbCallState->currentIndex());
    e.customerState = qMax(0, u.cbUserState->currentIndex());
    // An answer other than Yes is passed on as No.
    const CallSaveOutcome o = m_.saveCall(e, [](const LedgerQuestion& q) {
        return ZRSys->Dlg->MsgBox(q.text, q.caption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
                       QMessageBox::Yes
                   ? LedgerAnswer::Yes
                   : LedgerAnswer::No;
    });
    // Done before the outcome is examined, so the memo shows the cleaned text even when nothing
    // was saved.
    txtCallNY_->setPlainText(o.value.cleanedText);
    if (!o.message.isEmpty())
        ZRSys->Dlg->MsgBox(o.message.text, o.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
    if (o.value.action == CallSaved::Action::Nothing)
        return;
    {
        // Without the blocker, setting the state box from code would run whatever is connected to
        // its change signals. The inner block ends the blocking right after the update.
        const QSignalBlocker b(u.cbRegCState);
        u.cbRegCState->setCurrentIndex(e.customerState);
    }
    if (o.value.action == CallSaved::Action::StateOnly)
        return;   // "No": the list is not reloaded, the panel keeps its text
    // A new call empties the memo; a rewritten one keeps its text, which is selected at the end so
    // that typing replaces it.
    if (o.value.action == CallSaved::Action::Inserted)
        txtCallNY_->clear();
    // The link to the listed call is dropped before the time is set to now. If it stayed and the
    // clock showed the same hour and minute as that call, the next entry would be taken for a
    // rewrite of it.
    listedCallTime_.reset();
    u.dtCallDate->setDate(Today());
    u.dtCallTime->setTime(Now().time());
    u.dtCallPromise->setDate(Today());
    txtCallNY_->setFocus();
    txtCallNY_->selectAll();
}

void SideTabsPanel::btnCopyClick() {
    // Takes the whole memo, not just a selected part.
    QApplication::clipboard()->setText(txtCallNY_->toPlainText());
    txtCallNY_->setFocus();
    txtCallNY_->selectAll();
}

void SideTabsPanel::btnPasteClick() {
    // Replaces the whole memo; the clipboard text is not inserted at the cursor.
    txtCallNY_->setPlainText(QApplication::clipboard()->text());
    txtCallNY_->setFocus();
    txtCallNY_->selectAll();
}

// ===================================================================== history

void SideTabsPanel::historyRangeChanged(HistoryRangeFields::Field field, const QString& text) {
    // The setText calls below fire textChanged again and come back here before the first call has
    // finished. The flag ends those inner calls, which would otherwise work on half-updated fields
    // and move the focus.
    if (historyRangeBusy_)
        return;
    Ui::TfrmRNCustom& u = u_;
    historyRange_.fs = u.txtFSNum->text();
    historyRange_.fl = u.txtFLNum->text();
    historyRange_.ts = u.txtTSNum->text();
    historyRange_.tl = u.txtTLNum->text();
    // All four fields are read afresh before this call, which returns the field to go to next.
    // Afterwards only the two "to" fields and the number tick are written back to the form.
    const HistoryRangeFields::Field next = historyRange_.changed(field, text);
    historyRangeBusy_ = true;
    u.txtTSNum->setText(historyRange_.ts);
    u.txtTLNum->setText(historyRange_.tl);
    historyRangeBusy_ = false;
    u.cbCNum->setChecked(historyRange_.byNumber);
    switch (next) {
    case HistoryRangeFields::FL:
        u.txtFLNum->setFocus();
        break;
    case HistoryRangeFields::TS:
        u.txtTSNum->setFocus();
        break;
    case HistoryRangeFields::TL:
        u.txtTLNum->setFocus();
        break;
    default:
        // No further number field follows the last one, so four characters there lead on to the
        // start date: "0123" moves the focus, "012" does not.
        if (field == HistoryRangeFields::TL && text.size() >= 4)
            u.dtStart->setFocus();
        break;
    }
}

void SideTabsPanel::cmdSearchClick() {
    if (!m_.db())
        return;
    Ui::TfrmRNCustom& u = u_;
    Panel9_->adjustSize();
    Panel9_->resize(qMax(200, Panel9_->width() + 40), 40);
    // The notice is in no layout, so it is sized and centred by hand for each search. In a tab 800
    // wide a notice of 200 starts at 300.
    Panel9_->move((u.tsModify->width() - Panel9_->width()) / 2, (u.tsModify->height() - Panel9_->height()) / 2);
    Panel9_->raise();
    Panel9_->show();
    // repaint draws at once. A normal update would wait for the event loop, which does not run
    // until the search has returned, and the notice would not be seen.
    Panel9_->repaint();
    // Cleared before the search, so after an error the grid does not show the rows of an earlier
    // one as if they were the answer.
    m_.clearHistory();
    HistoryFilter f;
    f.byNumber = u.cbCNum->isChecked();
    f.fromPrefix = u.txtFSNum->text();
    f.fromSequence = u.txtFLNum->text();
    f.toPrefix = u.txtTSNum->text();
    f.toSequence = u.txtTLNum->text();
    f.byDate = u.cbViewDate->isChecked();
    f.start = u.dtStart->date();
    f.last = u.dtLast->date();
    f.onlyChanged = u.cbOnlyChange->isChecked();
    try {
        m_.searchHistory(f);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;   // the notice stays until the next search ends
    }
    Panel9_->hide();
}

// ===================================================================== side tabs, courier-new list

void SideTabsPanel::pcBugaChange() {
    Ui::TfrmRNCustom& u = u_;
    QWidget* page = u.pcBuga->currentWidget();
    if (page == u.tsSangse) {
        // Brings the mode button in line with a tab the user opened directly. setChecked does not
        // emit clicked, so the handler is called by hand below. It relies on the two buttons
        // excluding each other, since the handler reads btnInputNew to choose the tab.
        if (u.btnInputNew->isChecked())
            u.btnInputIncom->setChecked(true);
        btnInputIncomClick();
    } else if (page == u.tsHTH) {
        if (u.btnInputIncom->isChecked())
            u.btnInputNew->setChecked(true);
        btnInputIncomClick();
    } else if (page == u.tsModify) {
        u.txtFSNum->setFocus();
    }
}

void SideTabsPanel::btnInputIncomClick() {
    Ui::TfrmRNCustom& u = u_;
    QWidget* page = u.btnInputNew->isChecked() ? u.tsHTH : u.tsSangse;
    if (u.pcBuga->currentWidget() != page) {
        // Without the blocker, changing the tab would run pcBugaChange, which calls this method
        // again and would load the courier list twice.
        const QSignalBlocker b(u.pcBuga);
        u.pcBuga->setCurrentWidget(page);
    }
    if (page == u.tsSangse) {
        // Coming to this tab sets the schedule's save button afresh from the model's present
        // answer.
        u.btnSaveHalbu->setEnabled(m_.collectionAllowed());
        return;
    }
    if (!m_.db())
        return;
    try {
        m_.loadCourierList();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    // Row 1 is the first row below the captions. If it is blank there is no customer to offer, and
    // the form is left as it is.
    if (courier::IsBlankRow(m_.courierList(), 1))
        return;
    // The current row must be set before sgHTHDblClick, which reads it to know the row to send. In
    // this way opening the list puts its first customer into the form without a click.
    u.sgHTH->setCurrentIndex(hthModel_->cellIndex(1, 1));
    m_.setCourierCustomerNo(m_.courierList().cell(1, courier::Number));
    u.sgHTH->setFocus();
    sgHTHDblClick();
}

void SideTabsPanel::sgHTHDblClick() {
    if (!m_.db())
        return;
    const QModelIndex cur = u_.sgHTH->currentIndex();
    // The view's row is turned into a grid row, as the signal promises. With no current row the
    // first one below the captions is sent.
    emit courierRowChosen(cur.isValid() ? hthModel_->gridRow(cur.row()) : 1);
}
