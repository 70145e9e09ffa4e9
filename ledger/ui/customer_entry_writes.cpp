// The writing half of the customer entry screen: saving a new customer,
// modifying and deleting, the call panel, the modification-log tab, the side
// tabs and the courier-new list.  The rules live in CustomerWriter, CallLog,
// modlog and courier; this file moves values between them and the controls.
#include "ledger/ui/customer_entry_screen.h"

#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/call_log.h"
#include "ledger/courier_list.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_writer.h"
#include "ledger/modification_log.h"
#include "ledger/schedule_grid.h"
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
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->fillRect(option.rect, kCallTextColor);
        p->setPen(Qt::black);
        const QRect r = option.rect.adjusted(2, 2, -2, 0);
        p->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (text.isEmpty())
            return s;
        const int width = option.widget ? static_cast<const QTableView*>(option.widget)->columnWidth(index.column())
                                        : option.rect.width();
        const QRect need = option.fontMetrics.boundingRect(QRect(0, 0, qMax(20, width - 4), 100000),
                                                           Qt::AlignLeft | Qt::TextWordWrap, text);
        s.setHeight(qMax(s.height(), need.height() + 5));
        return s;
    }
};

}  // namespace

// ===================================================================== set-up

void TfrmRNCustom::connectWriteHandlers() {
    Ui::TfrmRNCustom& u = *ui_;
    connect(u.btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(u.btnModify, &QPushButton::clicked, this, [this] { ActModifyExecute(); });
    connect(u.btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });

    // Call panel: the memo, the promise tick and the paste button join the
    // controls of the form; the caption panel and the open/close panel stand
    // above the list.
    txtCallNY = new QPlainTextEdit(u.gbCall);
    txtCallNY->setObjectName("txtCallNY");
    txtCallNY->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCallNY->setMaximumHeight(64);
    cbCall = new QCheckBox(u.gbCall);
    cbCall->setObjectName("cbCall");
    cbCall->setToolTip("약속일자 저장");
    btnPaste = new QPushButton("붙여넣기", u.gbCall);
    btnPaste->setObjectName("btnPaste");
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
        promise->addWidget(cbCall);
        promise->addStretch();
        grid->addWidget(txtCallNY, 0, 0, 2, 4);
        grid->addWidget(u.btnCopy, 0, 4);
        grid->addWidget(btnPaste, 1, 4);
        grid->addWidget(u.lbCallPromise, 2, 0);
        grid->addLayout(promise, 2, 1);
        grid->addWidget(lbCallState, 2, 2);
        grid->addWidget(u.cbCallState, 2, 3);
        grid->addWidget(u.cmdSaveCall, 2, 4);
        grid->addWidget(lbUserState, 3, 2);
        grid->addWidget(u.cbUserState, 3, 3);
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
    Panel7 = new QLabel("고객 통화 내역", u.tsSangse);
    Panel7->setObjectName("Panel7");
    Panel7->setAlignment(Qt::AlignCenter);
    Panel7->setStyleSheet("background-color: rgb(96, 72, 140); color: white; font-weight: bold;");
    pnInputCall = new QPushButton("통화 입력하기", u.tsSangse);
    pnInputCall->setObjectName("pnInputCall");
    if (auto* box = qobject_cast<QBoxLayout*>(u.tsSangse->layout())) {
        const int at = box->indexOf(u.sgRepCall);
        box->insertWidget(at, pnInputCall);
        box->insertWidget(at, Panel7);
    }
    Panel7->installEventFilter(this);
    connect(pnInputCall, &QPushButton::clicked, this, [this] { pnInputCallClick(); });
    connect(u.sgRepCall, &QTableView::clicked, this,
            [this](const QModelIndex& i) { sgRepCallClick(callsModel_->gridRow(i.row())); });
    connect(u.cmdSaveCall, &QPushButton::clicked, this, [this] { cmdSaveCallClick(); });
    connect(u.btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnPaste, &QPushButton::clicked, this, [this] { btnPasteClick(); });
    u.cbCallState->clear();
    u.cbCallState->addItems({"0: 통화정상", "1: 통화중", "2: 부재중", "3: 장기출장", "4: 통화거부", "5: 불통", "6: 요구사항"});
    u.sgRepCall->setItemDelegateForColumn(3, new CallTextDelegate(u.sgRepCall));
    u.sgRepCall->setWordWrap(true);
    u.sgRepCall->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // History tab.
    connect(u.cmdSearch, &QPushButton::clicked, this, [this] { cmdSearchClick(); });
    const std::pair<QLineEdit*, HistoryRangeFields::Field> fields[] = {
        {u.txtFSNum, HistoryRangeFields::FS},
        {u.txtFLNum, HistoryRangeFields::FL},
        {u.txtTSNum, HistoryRangeFields::TS},
        {u.txtTLNum, HistoryRangeFields::TL}};
    for (auto [edit, field] : fields)
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& t) { historyRangeChanged(field, t); });
    connect(u.dtStart, &QDateEdit::dateChanged, this, [this] { ui_->cbViewDate->setChecked(true); });
    connect(u.dtLast, &QDateEdit::dateChanged, this, [this] { ui_->cbViewDate->setChecked(true); });
    u.cbViewDate->setChecked(true);
    u.cbViewDate->setText("조회 기간 검색");
    u.cbCNum->setText("고객번호 검색");
    u.cbOnlyChange->setText("접수일, 총금액, 계약금, 할부개월 변경건만 조회");
    Panel9 = new QLabel("조회 중입니다...", u.tsModify);
    Panel9->setObjectName("Panel9");
    Panel9->setAlignment(Qt::AlignCenter);
    Panel9->setStyleSheet("background-color: rgb(243, 218, 246); border: 1px solid gray;");
    Panel9->hide();
    modifyModel_->setStyler([](int row, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole) {
            if (row < 2)
                return kHistoryHeader;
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

    // Side tabs and the courier-new list.
    connect(u.pcBuga, &QTabWidget::currentChanged, this, [this] { pcBugaChange(); });
    connect(u.btnInputIncom, &QToolButton::clicked, this, [this] { btnInputIncomClick(); });
    connect(u.btnInputNew, &QToolButton::clicked, this, [this] { btnInputIncomClick(); });
    u.btnInputIncom->setToolTip("CMS를 제외한 개별 고객 입금처리하기");
    u.btnInputNew->setToolTip("택배파일로 등록된 고객에게 전화하여 확인하기");
    u.sgHTH->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(u.sgHTH, &QTableView::doubleClicked, this, [this] { sgHTHDblClick(); });
    u.sgHTH->installEventFilter(this);
}

// Keys and clicks of the controls this half adds: any character key on the
// courier-new list loads its current row; a click on the call list's caption
// closes the call panel.
bool TfrmRNCustom::writeEventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->sgHTH && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (!tab && (!k->text().isEmpty() || IsEnterKey(k) || k->key() == Qt::Key_Escape)) {
            sgHTHDblClick();
            return true;
        }
    }
    if (watched == Panel7 && event->type() == QEvent::MouseButtonRelease) {
        Panel7Click();
        return true;
    }
    return false;
}

// F4 while the screen itself holds the focus saves a new customer.
void TfrmRNCustom::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 && (focusWidget() == nullptr || focusWidget() == this)) {
        if (ui_->btnSave->isEnabled())
            btnSaveClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ===================================================================== form ↔ record

CustomerRecord TfrmRNCustom::collectRecord() const {
    const Ui::TfrmRNCustom& u = *ui_;
    CustomerRecord r;
    r.number = StoredCustomerNumber(u.txtRegCFNum->text() + u.txtRegCLNum->text());
    r.officeCode = CustomerOfficeCode;
    r.name = u.txtRegCName->text();
    r.residentFront = u.txtRegFZumin->text();
    r.residentBack = u.txtRegLZumin->text();
    const QLineEdit* add[] = {u.txtRegAdd1, u.txtRegAdd2, u.txtRegAdd3};
    const QLineEdit* zip[] = {u.txtRegZip1, u.txtRegZip2, u.txtRegZip3};
    const QLineEdit* ddd[] = {u.txtRegDDD1, u.txtRegDDD2, u.txtRegDDD3};
    const QLineEdit* tel[] = {u.txtRegTel1, u.txtRegTel2, u.txtRegTel3};
    for (int i = 0; i < 3; ++i) {
        r.address[i] = add[i]->text();
        r.zipcode[i] = zip[i]->text();
        r.areaCode[i] = ddd[i]->text();
        r.phone[i] = tel[i]->text();
    }
    r.mobile = u.txtRegCP->text();
    r.mobile2 = u.txtRegCP2->text();
    r.head = u.txtRegHozu->text();
    r.workplace = u.txtRegComp->text();
    r.mailTo = u.txtUsong->text();
    r.payerNumber = u.txtRegNabbuNum->text();
    r.registeredMail = u.txtRegBalsongNo->text();
    r.state = qMax(0, u.cbRegCState->currentIndex());
    r.work = qMax(0, u.cbDoWork->currentIndex());
    r.credit = u.cbCredit->isChecked();
    r.noDiscountSlip = u.cbDC->isChecked();
    r.holdMailings = u.cbNew->isChecked();
    r.legal = u.cbRule->isChecked();
    r.note = u.txtRef->toPlainText();
    qint64 fee = 0;
    r.fee = TryAmountValue(u.txtFee->text(), &fee) ? fee : entry_.feeTotal;
    r.returnedAmount = sheet_.txtBI;
    r.rowVersion = versionForWrite().value_or(0);
    r.sheet = sheet_.grid();
    r.schedule = schedule_;
    for (int i = 0; i < u.cbJepumCode->count(); ++i)
        r.extraProducts.append({u.cbJepumCode->itemText(i), i < cbJepum->count() ? cbJepum->itemText(i) : QString()});
    for (int i = 0; i < u.cbAgentCode->count(); ++i)
        r.extraSellers.append({u.cbAgentCode->itemText(i), i < cbAgent->count() ? cbAgent->itemText(i) : QString()});
    const ContractValues& b = entry_.ContractBefore;
    r.contractBefore = {b.receiptDate, b.total, b.downPayment, b.months, b.monthly, b.balance};
    return r;
}

EntryContext TfrmRNCustom::entryContext() const {
    EntryContext c;
    c.prefix = ui_->txtRegCFNum->text();
    c.sequence = ui_->txtRegCLNum->text();
    c.registeredOffice = ui_->lbRegOffice->text();
    c.customerOffice = CustomerOfficeCode;
    // A sequence the user did not type (the screen proposed it) may move on
    // when another desk took it meanwhile.
    c.proposedSequence = ui_->txtRegCLNum->isModified() ? QString() : ui_->txtRegCLNum->text();
    c.userName = ConsultName;
    c.fullModify = sheetModel_->isEditable();
    return c;
}

// What a write changed on the form: the sheet's cells, the returned amount,
// the schedule as stored, the row version and the "before" values.
void TfrmRNCustom::takeWrittenRecord(const CustomerRecord& r) {
    for (int row = 0; row < 6; ++row)
        for (int col : {1, 3, 4, 6, 8, 9})
            sheet_.grid().setCell(row, col, r.sheet.cell(row, col));
    sheet_.txtBI = r.returnedAmount;
    ui_->txtBI->setText(r.returnedAmount);
    entry_.feeTotal = r.fee;
    ui_->txtFee->setText(FormatAmount(r.fee));
    schedule_ = r.schedule;
    schedule_.setHeader(sched::EntryHeader());
    rowVersion_ = r.rowVersion;
    entry_.ContractBefore = {r.contractBefore.receiptDate, r.contractBefore.total, r.contractBefore.downPayment,
                             r.contractBefore.months,      r.contractBefore.monthly, r.contractBefore.balance};
    sheetModel_->refresh();
    halbuModel_->refresh();
}

// ===================================================================== save, modify, delete

void TfrmRNCustom::btnSaveClick() {
    if (!ctx_.db)
        return;
    SkipNumberChange = false;
    CustomerRecord form = collectRecord();
    const SaveNewOutcome o = CustomerWriter(*ctx_.db).SaveNew(form, entryContext(), &hth_);
    if (o.path == SaveNewOutcome::Path::CourierModified) {
        hthModel_->refresh();
        afterModify(form, o.modify);
        return;
    }
    if (!o.result.ok()) {
        ZRSys->Dlg->MsgBox(o.result.message.text, o.result.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
        if (o.focus == SaveNewOutcome::Focus::Office)
            ui_->cbOffice->setFocus();
        return;
    }
    takeWrittenRecord(form);
    if (!o.result.message.isEmpty())
        ZRSys->Dlg->MsgBox(o.result.message.text, o.result.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
    RefreshSharedCursors();
    ui_->btnSave->setEnabled(false);
    ui_->btnNew->setFocus();
    // The prefix handler empties the customer fields and proposes the next
    // free number under the same prefix.
    txtRegCFNumChange();
}

void TfrmRNCustom::ActModifyExecute() {
    SkipNumberChange = false;
    btnModifyClick();
}

bool TfrmRNCustom::btnModifyClick() {
    if (!ctx_.db)
        return false;
    CustomerRecord form = collectRecord();
    const ModifyOutcome o = CustomerWriter(*ctx_.db).Modify(form, entryContext(), &hth_);
    if (o.courierRowRemoved > 0)
        hthModel_->refresh();
    return afterModify(form, o);
}

bool TfrmRNCustom::afterModify(const CustomerRecord& form, const ModifyOutcome& o) {
    Ui::TfrmRNCustom& u = *ui_;
    if (!o.result.ok()) {
        ZRSys->Dlg->MsgBox(o.result.message.text, o.result.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
        switch (o.focus) {
        case ModifyOutcome::Focus::PrefixField:
            u.txtRegCFNum->setFocus();
            break;
        case ModifyOutcome::Focus::PartialReturnAmount:
            setSheetCell({4, 5});
            u.sgUserNY->setFocus();
            break;
        case ModifyOutcome::Focus::None:
            break;
        }
        return false;
    }
    const bool full = sheetModel_->isEditable();
    takeWrittenRecord(form);
    if (!o.result.message.isEmpty())
        ZRSys->Dlg->MsgBox(o.result.message.text, o.result.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
    if (full)
        ComputeOverdue();
    CourierRowRemoved = false;
    const QString shown = u.txtRegCFNum->text() + "-" + u.txtRegCLNum->text();
    if (o.courierRowRemoved > 0 && CourierCustomerNo == shown) {
        // Completed from the courier-new list: the next row comes up.
        const int next = courier::RowAfterRemoval(hth_, o.courierRowRemoved);
        if (next > 0)
            u.sgHTH->setCurrentIndex(hthModel_->cellIndex(next, 1));
        sgHTHDblClick();
        return true;
    }
    if (u.btnInputNew->isChecked())
        u.sgHTH->setFocus();
    else
        u.txtRegCFNum->setFocus();
    return true;
}

void TfrmRNCustom::btnDelClick() {
    if (!ctx_.db)
        return;
    // Another customer is on screen than the number names (typed over it and
    // not loaded): the question names no customer, so the user would answer
    // it for the one on screen.
    if (!loadedNumber_.isEmpty() && StoredCustomerNumber(number()) != loadedNumber_) {
        ZRSys->Dlg->MsgBox(QString("화면의 고객은 %1 입니다.\r\n고객번호 %2 의 고객을 불러온 뒤 삭제하십시오.")
                               .arg(DisplayCustomerNumber(loadedNumber_),
                                    DisplayCustomerNumber(StoredCustomerNumber(number()))),
                           NoticeCaption(), QMessageBox::NoIcon, QMessageBox::Ok);
        return;
    }
    auto ask = [](const LedgerQuestion& q) {
        return ZRSys->Dlg->MsgBox(q.text, q.caption, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No) ==
                       QMessageBox::Yes
                   ? LedgerAnswer::Yes
                   : LedgerAnswer::No;
    };
    const LedgerResult r = CustomerWriter(*ctx_.db).Delete(ui_->txtRegCFNum->text(), ui_->txtRegCLNum->text(), ask);
    if (!r.message.isEmpty())
        ZRSys->Dlg->MsgBox(r.message.text, r.message.caption, r.status == LedgerResult::Status::Failed
                                                                 ? QMessageBox::Critical
                                                                 : QMessageBox::NoIcon,
                           QMessageBox::Ok);
    if (r.ok())
        RefreshSharedCursors();   // the deleted customer stays on view
}

// ===================================================================== call panel

void TfrmRNCustom::pnInputCallClick() {
    if (ui_->gbCall->isVisible()) {
        Panel7Click();
        return;
    }
    ui_->gbCall->show();
    pnInputCall->setText("통화 입력 감추기");
    txtCallNY->setFocus();
}

void TfrmRNCustom::Panel7Click() {
    ui_->gbCall->hide();
    pnInputCall->setText("통화 입력하기");
}

void TfrmRNCustom::sgRepCallClick(int gridRow) {
    if (!ui_->gbCall->isVisible())
        return;
    const std::optional<ListedCall> c = CallFromListRow(calls_, gridRow);
    if (!c)
        return;   // the blank row carries no call
    cbCall->setChecked(c->promise.has_value());
    if (c->promise)
        ui_->dtCallPromise->setDate(*c->promise);
    ui_->dtCallDate->setDate(c->date);
    ui_->dtCallTime->setTime(QTime::fromString(c->time, "HH:mm"));
    listedCallTime_ = c->time;
    txtCallNY->setPlainText(c->text);
    txtCallNY->setFocus();
}

void TfrmRNCustom::cmdSaveCallClick() {
    Ui::TfrmRNCustom& u = *ui_;
    if (!ctx_.db || u.txtRegCFNum->text().isEmpty() || u.txtRegCLNum->text().isEmpty())
        return;
    CallEntry e;
    e.customerNumber = u.txtRegCFNum->text() + u.txtRegCLNum->text();
    e.officeCode = lbOfficeCode->text();
    e.consultantCode = ConsultCode;
    e.text = txtCallNY->toPlainText();
    e.callDate = u.dtCallDate->date();
    // Only a call copied from the list (date and time still as copied) is
    // looked up for rewriting; a fresh entry is always a new call.
    if (listedCallTime_ && u.dtCallTime->time().toString("HH:mm") == *listedCallTime_)
        e.listedTime = listedCallTime_;
    if (cbCall->isChecked())
        e.promise = u.dtCallPromise->date();
    e.callState = qMax(0, u.cbCallState->currentIndex());
    e.customerState = qMax(0, u.cbUserState->currentIndex());
    e.seenVersion = versionForWrite().value_or(0);
    const CallSaveOutcome o = CallLog(*ctx_.db).Save(e, [](const LedgerQuestion& q) {
        return ZRSys->Dlg->MsgBox(q.text, q.caption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
                       QMessageBox::Yes
                   ? LedgerAnswer::Yes
                   : LedgerAnswer::No;
    });
    txtCallNY->setPlainText(o.cleanedText);
    if (!o.result.message.isEmpty())
        ZRSys->Dlg->MsgBox(o.result.message.text, o.result.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
    if (o.action == CallSaveOutcome::Action::Nothing)
        return;
    rowVersion_ = o.rowVersion;
    {
        const QSignalBlocker b(u.cbRegCState);
        u.cbRegCState->setCurrentIndex(e.customerState);
    }
    if (o.action == CallSaveOutcome::Action::StateOnly)
        return;   // "No": the list is not reloaded, the panel keeps its text
    if (o.action == CallSaveOutcome::Action::Inserted)
        txtCallNY->clear();
    calls_ = CallListGrid(o.calls);
    callsModel_->refresh();
    listedCallTime_.reset();
    u.dtCallDate->setDate(Today());
    u.dtCallTime->setTime(Now().time());
    u.dtCallPromise->setDate(Today());
    txtCallNY->setFocus();
    txtCallNY->selectAll();
}

void TfrmRNCustom::btnCopyClick() {
    QApplication::clipboard()->setText(txtCallNY->toPlainText());
    txtCallNY->setFocus();
    txtCallNY->selectAll();
}

void TfrmRNCustom::btnPasteClick() {
    txtCallNY->setPlainText(QApplication::clipboard()->text());
    txtCallNY->setFocus();
    txtCallNY->selectAll();
}

// ===================================================================== history

void TfrmRNCustom::historyRangeChanged(HistoryRangeFields::Field field, const QString& text) {
    if (historyRangeBusy_)
        return;
    Ui::TfrmRNCustom& u = *ui_;
    historyRange_.fs = u.txtFSNum->text();
    historyRange_.fl = u.txtFLNum->text();
    historyRange_.ts = u.txtTSNum->text();
    historyRange_.tl = u.txtTLNum->text();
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
        if (field == HistoryRangeFields::TL && text.size() >= 4)
            u.dtStart->setFocus();
        break;
    }
}

void TfrmRNCustom::cmdSearchClick() {
    if (!ctx_.db)
        return;
    Ui::TfrmRNCustom& u = *ui_;
    Panel9->adjustSize();
    Panel9->resize(qMax(200, Panel9->width() + 40), 40);
    Panel9->move((u.tsModify->width() - Panel9->width()) / 2, (u.tsModify->height() - Panel9->height()) / 2);
    Panel9->raise();
    Panel9->show();
    Panel9->repaint();
    modify_ = modlog::HistoryGrid({});
    modifyModel_->refresh();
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
        modify_ = modlog::HistoryGrid(modlog::Search(*ctx_.db, f));
    } catch (const DbError& e) {
        modifyModel_->refresh();
        ZRSys->Dlg->ShowError(e.message());
        return;   // the notice stays until the next search ends
    }
    modifyModel_->refresh();
    Panel9->hide();
}

// ===================================================================== side tabs, courier-new list

void TfrmRNCustom::pcBugaChange() {
    Ui::TfrmRNCustom& u = *ui_;
    QWidget* page = u.pcBuga->currentWidget();
    if (page == u.tsSangse) {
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

void TfrmRNCustom::btnInputIncomClick() {
    Ui::TfrmRNCustom& u = *ui_;
    QWidget* page = u.btnInputNew->isChecked() ? u.tsHTH : u.tsSangse;
    if (u.pcBuga->currentWidget() != page) {
        const QSignalBlocker b(u.pcBuga);
        u.pcBuga->setCurrentWidget(page);
    }
    if (page == u.tsSangse) {
        u.btnSaveHalbu->setEnabled(gradeIn({1, 2}));
        return;
    }
    if (!ctx_.db)
        return;
    try {
        hth_ = courier::LoadList(*ctx_.db);
    } catch (const DbError& e) {
        hth_ = courier::EmptyList();
        hthModel_->refresh();
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    hthModel_->refresh();
    if (courier::IsBlankRow(hth_, 1))
        return;
    u.sgHTH->setCurrentIndex(hthModel_->cellIndex(1, 1));
    CourierCustomerNo = hth_.cell(1, courier::Number);
    u.sgHTH->setFocus();
    sgHTHDblClick();
}

void TfrmRNCustom::sgHTHDblClick() {
    Ui::TfrmRNCustom& u = *ui_;
    if (!ctx_.db)
        return;
    const QModelIndex cur = u.sgHTH->currentIndex();
    const int row = cur.isValid() ? hthModel_->gridRow(cur.row()) : 1;
    std::optional<CustomerRecord> record;
    try {
        // The whole stored row: completing it rewrites every column.
        record = courier::LoadRowCustomer(*ctx_.db, hth_, row);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (!record) {
        // The blank row (or a customer gone meanwhile): an empty form.
        ActNewExecute();
        SkipNumberChange = true;
        u.txtRegCLNum->clear();
        u.txtRegCFNum->clear();
        SkipNumberChange = false;
        CourierCustomerNo = "-";
        return;
    }
    ActNewExecute();
    SkipNumberChange = true;
    CustomerOfficeCode = record->officeCode;
    SelectOffice(CustomerOfficeCode);
    CustomerOfficeCode = record->officeCode;
    applyRecord(*record);
    refreshGrids();
    ComputeOverdue();
    u.btnSave->setEnabled(false);
    u.btnModify->setEnabled(true);
    u.btnDel->setEnabled(gradeIn({1, 2, 4}));
    u.btnSaveHalbu->setEnabled(gradeIn({1, 2}));
    SkipNumberChange = false;
    CourierCustomerNo = u.txtRegCFNum->text() + "-" + u.txtRegCLNum->text();
    u.txtRegCName->setFocus();
}
