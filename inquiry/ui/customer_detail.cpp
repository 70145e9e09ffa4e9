#include "inquiry/ui/customer_detail.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/customer_numbers.h"
#include "ui_view_custom_screen.h"
#include "widgets/check_box_grid.h"
#include "widgets/column_widths.h"
#include "widgets/key_router.h"
#include "widgets/msgbox.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QHeaderView>

namespace {

const QColor kCaption(243, 218, 246);
const QColor kPaid(186, 183, 241);
const int kLabelColumns[4] = {0, 2, 5, 7};

const char* const kLabels[6][4] = {{"판 매 일", "판 매 자", "총 금 액", "수 금 액"},
                                   {"접 수 일", "추가판매자", "초기할인", "할 인 액"},
                                   {"수 금 일", "섭외자", "계 약 금", "잔    액"},
                                   {"수 금 자", "품    명", "할부원금", "추    가"},
                                   {"완 납 일", "추가품명", "할부개월", "연 체 액"},
                                   {"반 입 일", "반반입일", "월 정 액", "일시불금"}};

}  // namespace

CustomerDetail::CustomerDetail(DbConnection& db, Ui::TfrmViewCustom& ui, QWidget* screen, DetailContext context)
    : QObject(screen), db_(db), ui_(ui), screen_(screen), context_(std::move(context)), keys_(new KeyRouter(this)) {
    buildGrids();
    connectEditors();
    connectAddresses();
    connectResident();
    ClearCustomerDetail();
}

void CustomerDetail::buildGrids() {
    schedule_ = CustomerRecord::EmptySchedule();
    callGrid_ = CallGrid({});
    summaryModel_ = new TextGridModel(&summary_, false, this);
    summaryModel_->setStyler([](int, int column, int role) -> QVariant {
        const bool label = column == 0 || column == 2 || column == 5 || column == 7;
        if (role == Qt::BackgroundRole)
            return label ? QVariant(kCaption) : QVariant(QColor(Qt::white));
        if (role == Qt::TextAlignmentRole)
            return column == 6 || column == 8 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
        return {};
    });
    ui_.sgUserNY->setModel(summaryModel_);
    ui_.sgUserNY->horizontalHeader()->hide();
    ui_.sgUserNY->verticalHeader()->hide();
    const int widths[10] = {64, 72, 65, 90, 64, 65, 90, 65, 90, 0};
    for (int c = 0; c < 10; ++c)
        ui_.sgUserNY->setColumnWidth(c, widths[c]);
    ui_.sgUserNY->setColumnHidden(9, true);

    scheduleModel_ = new TextGridModel(&schedule_, true, this);
    scheduleModel_->setStyler([this](int row, int column, int role) -> QVariant {
        if (row < 1 || column == 9 || column >= 11)
            return {};
        if (role == Qt::BackgroundRole && schedule_.cell(row, 11) == QLatin1String("True"))
            return kPaid;
        if (role == Qt::TextAlignmentRole)
            return column == 1 || column == 3 || column == 4 || column == 8 ? QVariant(Qt::AlignCenter)
                                                                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    });
    ui_.sgHalbu->setModel(scheduleModel_);
    ui_.sgHalbu->verticalHeader()->hide();
    const int sw[13] = {18, 70, 70, 70, 70, 70, 70, 70, 70, 0, 50, 0, 0};
    for (int c = 0; c < 13; ++c) {
        ui_.sgHalbu->setColumnWidth(c, sw[c] * 5 / 4);
        ui_.sgHalbu->setColumnHidden(c, sw[c] == 0);
    }

    callModel_ = new TextGridModel(&callGrid_, true, this);
    callModel_->setStyler([](int row, int column, int role) -> QVariant {
        if (row >= 1 && column == 3 && role == Qt::BackgroundRole)
            return QColor(246, 234, 128);
        return {};
    });
    ui_.sgCall->setModel(callModel_);
    ui_.sgCall->verticalHeader()->hide();
    ui_.sgCall->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.sgCall->setWordWrap(true);
    const int cw[7] = {35, 70, 40, 500, 70, 50, 0};
    for (int c = 0; c < 7; ++c)
        ui_.sgCall->setColumnWidth(c, cw[c]);
    ui_.sgCall->setColumnHidden(6, true);
    for (QTableView* grid : {ui_.sgUserNY, ui_.sgHalbu, ui_.sgCall})
        KeepValueColumnsReadable(grid);

    states_ = new DataSetModel(this);
    states_->setFields({{"No", "No", 30}, {"작업일자", "작업일자", 80}, {"작업상황", "작업상황", 300}});
    ui_.dbgState->setModel(states_);
    ui_.dbgState->applyFieldWidths();
    gifts_ = new DataSetModel(this);
    gifts_->setFields({{"No", "No", 30}, {"발송일", "발송일", 80}, {"품목", "품목", 100}, {"수량", "수량", 40},
                       {"비고", "비고", 200}, {"Row", "Row", 30}});
    ui_.dbgPresent->setModel(gifts_);
    ui_.dbgPresent->applyFieldWidths();
    ui_.dbgPresent->setSelectionBehavior(QAbstractItemView::SelectRows);

    cbgZip_ = new DataPickList("cbgZip", "qryZip",
                               {{"우편번호", "우편번호", 55}, {"시도", "시도", 60}, {"구군", "구군", 70},
                                {"동", "동", 170}, {"번지", "번지", 250}, {"ddd", "ddd", 0}},
                               screen_);
    cbgZip_->hide();
}

void CustomerDetail::resetSummary() {
    summary_ = TextGrid(10, 6);
    for (int r = 0; r < 6; ++r)
        for (int i = 0; i < 4; ++i)
            summary_.setCell(r, kLabelColumns[i], QString::fromUtf8(kLabels[r][i]));
    summaryModel_->refresh();
}

QString CustomerDetail::shownNumber() const {
    const QString n = ui_.txtRegCFNum->text().trimmed() + ui_.txtRegCLNum->text().trimmed();
    return n.size() == 7 ? n : QString();
}

void CustomerDetail::ClearCustomerDetail() {
    ui_.sbCCode->setEnabled(false);
    ui_.sbCName->setEnabled(false);
    for (QLineEdit* e : {ui_.txtRegCFNum, ui_.txtRegCLNum, ui_.txtRegCName, ui_.txtRegFZumin, ui_.txtRegLZumin,
                         ui_.txtRegAdd1, ui_.txtRegZip1, ui_.txtRegDDD1, ui_.txtRegTel1, ui_.txtRegAdd2, ui_.txtRegZip2,
                         ui_.txtRegDDD2, ui_.txtRegTel2, ui_.txtRegAdd3, ui_.txtRegZip3, ui_.txtRegDDD3, ui_.txtRegTel3,
                         ui_.txtRegCP, ui_.txtRegComp, ui_.txtRegHozu, ui_.txtRegNabbuNum, ui_.txtRegBalsongNo,
                         ui_.txtUsong, ui_.txtFee})
        e->clear();
    ui_.cbRegCState->setCurrentIndex(0);
    for (QCheckBox* b : {ui_.cbDC, ui_.cbNew, ui_.cbRule})
        b->setChecked(false);
    resetSummary();
    ui_.txtRef->clear();
    ui_.cbJepum->clear();
    callGrid_ = CallGrid({});
    callModel_->refresh();
    schedule_ = CustomerRecord::EmptySchedule();
    scheduleModel_->refresh();
    states_->clear();
    gifts_->clear();
    giftRows_.clear();
    callRows_.clear();
    version_ = 0;
}

bool CustomerDetail::LoadCustomer(const QString& typed) {
    const QString number = QString(typed).remove('-');
    ui_.txtRegCFNum->setText(number.left(3));
    ui_.txtRegCLNum->setText(number.mid(3, 4));
    if (ui_.txtRegCFNum->text().trimmed().size() != 3 || ui_.txtRegCLNum->text().trimmed().size() != 4)
        return false;
    OfficeCode = "0002";
    std::optional<InquiryCustomer> c;
    try {
        c = LoadInquiryCustomer(db_, number);
    } catch (const DbError& e) {
        ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
        return false;
    }
    if (!c) {
        ZRSys->Dlg->InfoMsg(QStringLiteral("등록되지 않은 고객입니다. 확인하고 다시 시도하세요"), TZRDlgUtils::AppCaption());
        return false;
    }
    fillFields(*c);
    return true;
}

void CustomerDetail::fillFields(const InquiryCustomer& c) {
    const CustomerRecord& r = c.record;
    version_ = r.rowVersion;
    ui_.sbCCode->setEnabled(true);
    ui_.sbCName->setEnabled(true);
    const QString office = r.officeCode.trimmed().isEmpty() ? QStringLiteral("0002") : r.officeCode.trimmed();
    ui_.lbRegOffice->setText(office);
    OfficeCode = office;
    ui_.txtRegCName->setText(r.name);
    ui_.txtRegFZumin->setText(r.residentFront);
    ui_.txtRegLZumin->setText(r.residentBack);
    QLineEdit* adds[3] = {ui_.txtRegAdd1, ui_.txtRegAdd2, ui_.txtRegAdd3};
    QLineEdit* zips[3] = {ui_.txtRegZip1, ui_.txtRegZip2, ui_.txtRegZip3};
    QLineEdit* dds[3] = {ui_.txtRegDDD1, ui_.txtRegDDD2, ui_.txtRegDDD3};
    QLineEdit* tels[3] = {ui_.txtRegTel1, ui_.txtRegTel2, ui_.txtRegTel3};
    for (int i = 0; i < 3; ++i) {
        adds[i]->setText(r.address[i]);
        zips[i]->setText(r.zipcode[i]);
        dds[i]->setText(r.areaCode[i]);
        tels[i]->setText(r.phone[i]);
    }
    ui_.txtRegCP->setText(r.mobile);
    ui_.txtRegCP2->setText(r.mobile2);
    ui_.txtRegHozu->setText(r.head);
    ui_.txtRegComp->setText(r.workplace);
    ui_.txtRegNabbuNum->setText(r.payerNumber);
    ui_.txtRegBalsongNo->setText(r.registeredMail);
    ui_.txtUsong->setText(r.mailTo);
    ui_.cbRegCState->setCurrentIndex(r.state);
    ui_.cbUserState->setCurrentIndex(r.state);
    ui_.cbDoWork->setCurrentIndex(r.work);
    ui_.cbCredit->setChecked(r.credit);
    ui_.cbDC->setChecked(r.noDiscountSlip);
    ui_.cbNew->setChecked(r.holdMailings);
    ui_.cbRule->setChecked(r.legal);
    ui_.txtRef->setPlainText(r.note);
    ui_.txtFee->setText(FormatAmount(r.fee));

    resetSummary();
    for (int row = 0; row < 6; ++row)
        for (int col : {1, 3, 4, 6, 8, 9})
            summary_.setCell(row, col, r.sheet.cell(row, col));
    summaryModel_->refresh();
    ui_.lbSeller->setText(r.sheet.cell(0, 4));
    ui_.lbContact->setText(r.sheet.cell(2, 4));
    ui_.cbAddAgent->clear();
    for (const ExtraItem& s : r.extraSellers)
        ui_.cbAddAgent->addItem(s.name);
    ui_.cbJepum->clear();
    for (const ExtraItem& p : r.extraProducts)
        ui_.cbJepum->addItem(p.name);

    const QColor numberColour = office != "0001" ? context_.newOffice : context_.oldOffice;
    for (QLineEdit* e : {ui_.txtRegCFNum, ui_.txtRegCLNum}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, numberColour);
        e->setPalette(p);
    }
    schedule_ = r.schedule;
    scheduleModel_->refresh();

    QVector<QVector<QVariant>> states;
    for (const StatusRow& s : r.status)
        states.append({states.size() + 1, s.date, s.text});
    states_->setRows(states);
    giftRows_ = c.gifts;
    QVector<QVector<QVariant>> gifts;
    for (const GiftRow& g : c.gifts)
        gifts.append({gifts.size() + 1, g.date, g.item, g.quantity, g.note, g.row});
    gifts_->setRows(gifts);
    fillCalls(c.calls);
    const QDateTime now = Now();
    ui_.dtCallDate->setDate(now.date());
    ui_.dtCallTime->setDateTime(now);
    ui_.dtCallPromise->setDate(now.date());
    callPicked_ = false;
    ui_.btnUserSave->setEnabled(true);
    ui_.btnDelete->setEnabled(true);
}

void CustomerDetail::fillCalls(const QVector<InquiryCall>& calls) {
    callRows_ = calls;
    callGrid_ = CallGrid(calls);
    callModel_->refresh();
    ui_.sgCall->resizeRowsToContents();
}

void CustomerDetail::fillLists(const QString& number) {
    try {
        Query q(db_);
        q.sql("select 작업일, 작업상황 from 상황 where 고객번호 = :n order by 작업일 desc, id desc").bind("n", number).open();
        QVector<QVector<QVariant>> states;
        for (q.first(); !q.eof(); q.next())
            states.append({states.size() + 1, q.text(0), q.text(1)});
        states_->setRows(states);
        giftRows_ = LoadGifts(db_, number);
        QVector<QVector<QVariant>> gifts;
        for (const GiftRow& g : giftRows_)
            gifts.append({gifts.size() + 1, g.date, g.item, g.quantity, g.note, g.row});
        gifts_->setRows(gifts);
    } catch (const DbError& e) {
        ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
    }
}

bool CustomerDetail::report(const Result& r) {
    return ZRSys->Dlg->ShowResult(r, QMessageBox::Information, QMessageBox::Critical);
}
