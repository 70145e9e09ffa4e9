/*
 * Fills the inquiry screen's customer panel from the shared customer model and keeps its grids in
 * step with it. Construction wraps the model's text grids in table models and ties the model's
 * change signals to refresh methods. A lookup splits the typed number into its two boxes, asks the
 * model to load it and, on success, copies the record into the edit fields. Grids and lists are
 * redrawn by the signals instead, so a reload after a write needs no extra display code. Database
 * errors from loading and reloading end in a message box here.
 */
#include "inquiry/ui/customer_detail.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/customer_numbers.h"
#include "ui_view_custom_screen.h"
#include "widgets/check_box_grid.h"
#include "widgets/column_widths.h"
#include "widgets/desk_colours.h"
#include "widgets/key_router.h"
#include "widgets/msgbox.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QHeaderView>

namespace {

const QColor kCaption(243, 218, 246);
const QColor kPaid(186, 183, 241);

// The grids of the model as the views show them: never edited there.
TextGrid* Shown(const TextGrid& grid) { return const_cast<TextGrid*>(&grid); }

}  // namespace

// The order matters: buildGrids creates the table models that the signal handlers use, so it runs
// before connectModel. Clearing comes last, when the widgets, grids and connections are in place.
CustomerDetail::CustomerDetail(DbConnection& db, InquiryCustomerModel& model, Ui::TfrmViewCustom& ui, QWidget* screen,
                               DeskSession context)
    : QObject(screen), db_(db), ui_(ui), screen_(screen), context_(std::move(context)), keys_(new KeyRouter(this)),
      model_(&model) {
    buildGrids();
    connectModel();
    connectEditors();
    connectAddresses();
    connectResident();
    ClearCustomerDetail();
}

void CustomerDetail::buildGrids() {
    // The table model is handed a pointer to the customer model's own grid, so the customer model
    // has to outlive this panel.
    summaryModel_ = new TextGridModel(Shown(model_->summary()), false, this);
    summaryModel_->setStyler([](int, int column, int role) -> QVariant {
        // Columns 0, 2, 5 and 7 hold captions and get the tinted background; the others are values
        // on white, with 6 and 8 right-aligned.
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

    scheduleModel_ = new TextGridModel(Shown(model_->schedule()), true, this);
    scheduleModel_->setStyler([this](int row, int column, int role) -> QVariant {
        // Row 0 is the heading, and columns 9, 11 and 12 are the ones hidden below through their
        // zero width, so none of them needs styling.
        if (row < 1 || column == 9 || column >= 11)
            return {};
        // Hidden column 11 carries the flag for the whole row: the text "True" there tints each
        // visible cell. It is read from the model at each request, so a newly loaded schedule
        // needs no new styler.
        if (role == Qt::BackgroundRole && model_->schedule().cell(row, 11) == QLatin1String("True"))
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
        // Multiplying before dividing keeps the integer scaling close to 1.25: 70 becomes 87 and
        // 18 becomes 22, whereas 5 / 4 on its own would be 1. A width of 0 stays 0 and marks a
        // hidden column.
        ui_.sgHalbu->setColumnWidth(c, sw[c] * 5 / 4);
        ui_.sgHalbu->setColumnHidden(c, sw[c] == 0);
    }

    callModel_ = new TextGridModel(Shown(model_->callGrid()), true, this);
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
    // The order of these fields is the order in which showLists fills its rows; change both
    // together, here and for the gifts.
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

void CustomerDetail::connectModel() {
    // Passing this as context drops the connection when the panel is destroyed, so the lambda
    // can't touch a dead object.
    connect(model_, &InquiryCustomerModel::customerChanged, this, [this] {
        summaryModel_->refresh();
        scheduleModel_->refresh();
    });
    connect(model_, &InquiryCustomerModel::listsChanged, this, &CustomerDetail::showLists);
    connect(model_, &InquiryCustomerModel::callsChanged, this, &CustomerDetail::showCalls);
}

// The number is read from the two boxes, not from the model: "101" and "0001" give "1010001".
// Anything other than seven characters in total gives an empty string.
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
    ui_.txtRef->clear();
    ui_.cbJepum->clear();
    model_->clear();
}

bool CustomerDetail::LoadCustomer(const QString& typed) {
    // "101-0001" becomes "1010001", which is shown as "101" and "0001".
    const QString number = QString(typed).remove('-');
    ui_.txtRegCFNum->setText(number.left(3));
    ui_.txtRegCLNum->setText(number.mid(3, 4));
    // The length is tested after the boxes are filled, so an incomplete number stays visible and
    // no message appears. Trimming keeps blanks from counting as digits.
    if (ui_.txtRegCFNum->text().trimmed().size() != 3 || ui_.txtRegCLNum->text().trimmed().size() != 4)
        return false;
    bool found = false;
    try {
        found = model_->load(number);
    } catch (const DbError& e) {
        // A failed query and an unknown number both return false, but with different boxes; in
        // both cases fillFields is not reached.
        ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
        return false;
    }
    if (!found) {
        ZRSys->Dlg->InfoMsg(QStringLiteral("등록되지 않은 고객입니다. 확인하고 다시 시도하세요"), TZRDlgUtils::AppCaption());
        return false;
    }
    fillFields();
    return true;
}

void CustomerDetail::fillFields() {
    const CustomerRecord& r = model_->record();
    ui_.sbCCode->setEnabled(true);
    ui_.sbCName->setEnabled(true);
    const QString office = model_->officeCode();
    ui_.lbRegOffice->setText(office);
    ui_.txtRegCName->setText(r.name);
    ui_.txtRegFZumin->setText(r.residentFront);
    ui_.txtRegLZumin->setText(r.residentBack);
    // The three address lines are handled by index: entry i of each array must belong to the same
    // line as entry i of the record's arrays.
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
    // The stored state is used directly as the index in both combo boxes, so their item order must
    // match the state values.
    ui_.cbRegCState->setCurrentIndex(r.state);
    ui_.cbUserState->setCurrentIndex(r.state);
    ui_.cbDoWork->setCurrentIndex(r.work);
    ui_.cbCredit->setChecked(r.credit);
    ui_.cbDC->setChecked(r.noDiscountSlip);
    ui_.cbNew->setChecked(r.holdMailings);
    ui_.cbRule->setChecked(r.legal);
    ui_.txtRef->setPlainText(r.note);
    ui_.txtFee->setText(Won(r.fee).text());

    ui_.lbSeller->setText(r.sheet.cell(0, 4));
    ui_.lbContact->setText(r.sheet.cell(2, 4));
    // Emptied first, or the previous customer's entries would remain above the new ones.
    ui_.cbAddAgent->clear();
    for (const ExtraItem& s : r.extraSellers)
        ui_.cbAddAgent->addItem(s.name);
    ui_.cbJepum->clear();
    for (const ExtraItem& p : r.extraProducts)
        ui_.cbJepum->addItem(p.name);

    // Only office "0001" gets the old-office colour; any other code, such as "0003", gets the
    // new-office one.
    const QColor numberColour =
        DeskColour(office != "0001" ? context_.colours.newOffice : context_.colours.oldOffice);
    for (QLineEdit* e : {ui_.txtRegCFNum, ui_.txtRegCLNum}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, numberColour);
        e->setPalette(p);
    }
    // The clock is read once, so the call's date and time agree even around midnight.
    const QDateTime now = Now();
    ui_.dtCallDate->setDate(now.date());
    ui_.dtCallTime->setDateTime(now);
    ui_.dtCallPromise->setDate(now.date());
    ui_.btnUserSave->setEnabled(true);
    ui_.btnDelete->setEnabled(true);
}

void CustomerDetail::showCalls() {
    callModel_->refresh();
    // Row heights depend on the wrapped text, so they are measured after the refresh.
    ui_.sgCall->resizeRowsToContents();
}

void CustomerDetail::showLists() {
    QVector<QVector<QVariant>> states;
    for (const StatusRow& s : model_->states())
        states.append({states.size() + 1, s.date, s.text});
    QVector<QVector<QVariant>> gifts;
    for (const GiftRow& g : model_->gifts())
        gifts.append({gifts.size() + 1, g.date, g.item, g.quantity, g.note, g.row});
    // none shown: the lists closed, as the grids show an empty data set
    if (!model_->isShown()) {
        // With no customer shown, the lists are cleared instead of being given the rows built
        // above.
        states_->clear();
        gifts_->clear();
        return;
    }
    states_->setRows(states);
    gifts_->setRows(gifts);
}

void CustomerDetail::reloadLists() {
    try {
        model_->reloadLists();
    } catch (const DbError& e) {
        // The error stops here, so a caller whose write has already run can carry on.
        ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
    }
}

void CustomerDetail::reloadCalls() {
    try {
        model_->reloadCalls();
    } catch (const DbError& e) {
        ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
    }
}

bool CustomerDetail::report(const Result& r) {
    return ZRSys->Dlg->ShowResult(r, QMessageBox::Information, QMessageBox::Critical);
}
