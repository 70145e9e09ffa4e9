/*
 * Lists card and cash approvals for a period, with totals, receipt printing and Excel export. A
 * search loads period totals into the boxes and the filtered approvals into rows_, from which the
 * grid and footer are drawn. Printing and export work from rows_ too, not from the grid's text, so
 * grid row r has to stay rows_[r]. The receipt printer is opened once with the form and used for
 * every print run.
 */
#include "payments/ui/siny_form.h"

#include "core/won.h"
#include "ui_siny_form.h"

#include "core/db.h"
#include "core/helpers.h"
#include "widgets/banded_header.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

using namespace payments;

namespace {

// Logical column numbers of the grid; the header labels in buildTop use the same order. The order
// on screen is set apart from this, by the bands.
enum Col {
    sKind, sApproval, sConsultant, sDate, sTime, sApproved, sCancelled, sCompany, sCardNo, sApprovalNo,
    sAcquirer, sInstalment, sTrade, sWorkplace, sName, sCustNo, sSaleDate, sSupply, sTax, sCount
};

template <class W>
W* named(const QString& name, QWidget* parent) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

// Formats counts as well as amounts. The minus sign is added here, so Won gets the positive value;
// zero and above get a leading blank instead.
QString shown(qint64 v) { return v < 0 ? "- " + Won(-v).text() : " " + Won(v).text(); }

// Restores the search button, the wait panel and the cursor whatever happens.
struct SearchGuard {
    QPushButton* button;
    QLabel* wait;
    // Runs on every way out of btnMarginFindClick, including the early return after a database
    // error. It undoes exactly one cursor override, so the guard has to be paired with one
    // setOverrideCursor.
    ~SearchGuard() {
        button->setEnabled(true);
        wait->hide();
        QApplication::restoreOverrideCursor();
    }
};

}  // namespace

std::function<QString(QWidget*)>& TSINYForm::ChooseExportFile() {
    // Created on the first call and returned by reference, so a caller can replace the file dialog
    // with its own function. The replacement then applies to every form of this class.
    static std::function<QString(QWidget*)> f = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, "엑셀로 저장", QString(), "엑셀(*.xlsx)");
    };
    return f;
}

TSINYForm::~TSINYForm() = default;

TSINYForm::TSINYForm(DbConnection& db, QWidget* parent) : QWidget(parent), ui(new Ui::TSINYForm), db_(db) {
    QString message, caption;
    // A printer that cannot be opened is reported, but the form still opens, so searching and
    // export remain available.
    if (!printer_.open(ReceiptPrinterSettings::Read(), &message, &caption))
        ZRSys->Dlg->ErrorMsg(message, caption);
    UseSerialPrinter = printer_.usesSerial();
    // Must run before fillChoices, which uses the combo boxes assigned in it.
    buildTop();
    setObjectName("SINYForm");
    fillChoices();
}

void TSINYForm::buildTop() {
    ui->setupUi(this);
    NxButton16 = ui->NxButton16;
    deMarginFrom = ui->deMarginFrom;
    deMarginTo = ui->deMarginTo;
    cbGB = ui->cbGB;
    cbSWGB = ui->cbSWGB;
    lbDetailGB = ui->lbDetailGB;
    cbDetailGB = ui->cbDetailGB;
    cbOfficeCode = ui->cbOfficeCode;
    btnMarginFind = ui->btnMarginFind;
    btnMajinPrint = ui->btnMajinPrint;
    cbTwo = ui->cbTwo;
    btnMajinExcel = ui->btnMajinExcel;
    btnClose = ui->btnClose;
    grdSI = ui->grdSI;
    lbFooter = ui->lbFooter;
    txtCARDSICNT = ui->txtCARDSICNT;
    txtCARDCSCNT = ui->txtCARDCSCNT;
    txtCARDSIAMT = ui->txtCARDSIAMT;
    txtCARDCSAMT = ui->txtCARDCSAMT;
    txtCASHSICNT = ui->txtCASHSICNT;
    txtCASHCSCNT = ui->txtCASHCSCNT;
    txtCASHSIAMT = ui->txtCASHSIAMT;
    txtCASHCSAMT = ui->txtCASHCSAMT;
    for (QLineEdit* e : {txtCARDSICNT, txtCARDCSCNT, txtCARDSIAMT, txtCARDCSAMT, txtCASHSICNT, txtCASHCSCNT,
                         txtCASHSIAMT, txtCASHCSAMT})
        e->setText(shown(0));

    pmMargin = new QMenu(this);
    const QPair<const char*, PeriodPreset> presets[] = {
        {"당일", PeriodPreset::Today},        {"당월", PeriodPreset::ThisMonth},
        {"전월", PeriodPreset::PreviousMonth}, {"1주일", PeriodPreset::Week},
        {"1개월", PeriodPreset::Month},       {"3개월", PeriodPreset::ThreeMonths},
        {"6개월", PeriodPreset::SixMonths},   {"1년", PeriodPreset::Year}};
    // The lambda copies p, because the presets array is gone by the time a menu entry is chosen.
    for (const auto& p : presets)
        pmMargin->addAction(QString::fromUtf8(p.first), this, [this, p] { ApplyPreset(p.second); });
    NxButton16->setMenu(pmMargin);
    for (QDateEdit* d : {deMarginFrom, deMarginTo}) {
        d->setDate(Today());
        d->setStyleSheet("QDateEdit:focus { background: rgb(245, 249, 176); }");
    }
    btnMajinExcel->setText("엑셀\r[F8]");

    auto* bands = new BandedHeader(grdSI);
    bands->setObjectName("grdSITV");
    grdSI->setHorizontalHeader(bands);
    grdSI->setColumnCount(sCount);
    grdSI->setHorizontalHeaderLabels({"거래구분", "구분", "사원명", "승인일자", "승인시간", "승인금액", "취소금액",
                                      "카드사명", "카드번호", "승인번호", "매입사10", "할부11", "거래구분12",
                                      "사업장코드", "고객명", "고객번호", "판매일", "공급가", "세액"});
    // These three columns are still filled by showRows; they are only kept out of view.
    for (int c : {sAcquirer, sInstalment, sTrade})
        grdSI->setColumnHidden(c, true);
    // Groups columns under two titles by logical number. The bands hold 13 and 3 columns; with the
    // three hidden ones that makes the 19 of sCount, so a new visible column needs a place in a
    // band too.
    bands->setBands({{"전표정보",
                      {sWorkplace, sKind, sApproval, sConsultant, sDate, sTime, sApproved, sCancelled, sName, sCustNo,
                       sSaleDate, sSupply, sTax}},
                     {"카드정보", {sApprovalNo, sCompany, sCardNo}}});
    grdSI->verticalHeader()->hide();
    grdSI->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSI->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSI->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPalette p = grdSI->palette();
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(245, 249, 176));
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(191, 231, 188));
    p.setColor(QPalette::Active, QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    grdSI->setPalette(p);
    // The wait panel belongs to no layout; btnMarginFindClick places it across the form each time
    // it is shown.
    pnWait = named<QLabel>("pnWait", this);
    pnWait->setText("자료를 읽고 있는 중입니다. 잠시 기다려 주세요.");
    pnWait->setAlignment(Qt::AlignCenter);
    pnWait->setStyleSheet("background: white; border: 1px solid gray;");
    pnWait->hide();

    connect(btnMarginFind, &QPushButton::clicked, this, &TSINYForm::btnMarginFindClick);
    connect(btnMajinPrint, &QPushButton::clicked, this, &TSINYForm::btnMajinPrintClick);
    connect(btnMajinExcel, &QPushButton::clicked, this, &TSINYForm::btnMajinExcelClick);
    connect(btnClose, &QPushButton::clicked, this, &TSINYForm::closeWindow);
    // The detail choice is offered only for the first entry, the same index that sets f.filtered
    // in the search.
    connect(cbGB, &QComboBox::currentIndexChanged, this, [this](int i) {
        lbDetailGB->setVisible(i == 0);
        cbDetailGB->setVisible(i == 0);
    });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Limits F1 to times when the focus is in this form, so that it does not compete with the same
    // key in other windows.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, &TSINYForm::btnMarginFindClick);
}

void TSINYForm::fillChoices() {
    cbSWGB->clear();
    cbOfficeCode->clear();
    // The "all" entry must stay at index 0, since the search treats index 0 as no restriction. It
    // is added before the database is read, so a failed read still leaves a usable choice.
    cbSWGB->addItem("전체");
    cbOfficeCode->addItem("전체");
    try {
        cbSWGB->addItems(ActiveConsultants(db_));
        cbOfficeCode->addItems(OwnWorkplaceCodes(db_));
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    cbSWGB->setCurrentIndex(0);
    cbOfficeCode->setCurrentIndex(0);
}

void TSINYForm::ApplyPreset(PeriodPreset p) {
    // The preset works on copies of the dates shown, starting from today's date. Setting the
    // result does not start a search.
    QDate from = deMarginFrom->date(), to = deMarginTo->date();
    ApplyPeriodPreset(p, Today(), &from, &to);
    deMarginFrom->setDate(from);
    deMarginTo->setDate(to);
}

void TSINYForm::btnMarginFindClick() {
    btnMarginFind->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pnWait->setGeometry(0, height() / 2 - 20, width(), 40);
    pnWait->show();
    pnWait->raise();
    // The loading below blocks the event loop, so the panel has to be painted at once or it would
    // not appear until the search is over.
    pnWait->repaint();
    SearchGuard guard{btnMarginFind, pnWait};
    const QDate from = deMarginFrom->date(), to = deMarginTo->date();
    try {
        // The totals depend on the period alone. Choosing a workplace or consultant narrows the
        // grid and its footer but leaves these boxes unchanged.
        const ApprovalTotals t = LoadApprovalTotals(db_, from, to);
        const QPair<QLineEdit*, qint64> values[] = {
            {txtCARDSICNT, t.cardApprovals}, {txtCARDCSCNT, t.cardCancels},
            {txtCARDSIAMT, t.cardApprovedAmount}, {txtCARDCSAMT, t.cardCancelledAmount},
            {txtCASHSICNT, t.cashApprovals}, {txtCASHCSCNT, t.cashCancels},
            {txtCASHSIAMT, t.cashApprovedAmount}, {txtCASHCSAMT, t.cashCancelledAmount}};
        for (const auto& v : values)
            v.first->setText(shown(v.second));
        ApprovalFilter f;
        f.from = from;
        f.to = to;
        // Index 0 is the "all" entry and is passed on as an empty text; the consultant below
        // follows the same rule.
        f.workplace = cbOfficeCode->currentIndex() > 0 ? cbOfficeCode->currentText() : QString();
        f.filtered = cbGB->currentIndex() == 0;
        f.consultant = cbSWGB->currentIndex() > 0 ? cbSWGB->currentText() : QString();
        f.detail = cbDetailGB->currentIndex();
        rows_ = LoadApprovals(db_, f);
    } catch (const DbError& e) {
        // Clears the earlier result as well, so that printing and export cannot use rows from
        // another search.
        rows_.clear();
        showRows();
        ZRSys->Dlg->ErrorMsg("자료를 읽지 못했습니다.\n" + e.message(), "조회 오류");
        return;
    }
    showRows();
}

void TSINYForm::showRows() {
    grdSI->setUpdatesEnabled(false);
    // Dropping to zero rows first removes the old items and the old selection, not just the
    // surplus rows.
    grdSI->setRowCount(0);
    grdSI->setRowCount(int(rows_.size()));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = 0; r < rows_.size(); ++r) {
        const ApprovalRow& a = rows_[r];
        auto put = [&](int c, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto* i = new QTableWidgetItem(text);
            i->setTextAlignment(align);
            grdSI->setItem(r, c, i);
        };
        put(sKind, a.kind);
        put(sApproval, a.approval, Qt::AlignCenter);
        put(sConsultant, a.consultant, Qt::AlignCenter);
        put(sDate, a.date, Qt::AlignCenter);
        put(sTime, a.time, Qt::AlignCenter);
        // A zero approved or cancelled amount is left blank, while supply and tax below show zero
        // as a number.
        put(sApproved, a.approvedAmount ? Won(a.approvedAmount).text() : QString(), right);
        put(sCancelled, a.cancelledAmount ? Won(a.cancelledAmount).text() : QString(), right);
        put(sCompany, a.cardCompany);
        put(sCardNo, a.cardNumber);
        put(sApprovalNo, a.approvalNumber, Qt::AlignCenter);
        put(sAcquirer, a.acquirer);
        put(sInstalment, QString::number(a.instalment));
        put(sTrade, a.tradeKind);
        put(sWorkplace, a.workplace, Qt::AlignCenter);
        put(sName, a.customerName);
        put(sCustNo, a.customerNo, Qt::AlignCenter);
        put(sSaleDate, a.saleDate);
        put(sSupply, Won(a.supply).text(), right);
        put(sTax, Won(a.tax).text(), right);
    }
    grdSI->setUpdatesEnabled(true);
    qint64 approved = 0, cancelled = 0;
    // Sums only the rows loaded, so with a filter set the footer can differ from the period totals
    // above.
    for (const ApprovalRow& a : rows_)
        approved += a.approvedAmount, cancelled += a.cancelledAmount;
    auto sum = [](qint64 v) { return v ? Won(v).text() : QString(); };
    lbFooter->setText("승인금액 " + sum(approved) + "    취소금액 " + sum(cancelled));
    // Makes the last row current without selecting it; printing takes selected rows, so nothing is
    // printed until the user picks some.
    if (!rows_.isEmpty())
        grdSI->setCurrentCell(int(rows_.size()) - 1, 0, QItemSelectionModel::NoUpdate);
}

void TSINYForm::btnMajinPrintClick() {
    QList<int> chosen;
    for (const QModelIndex& i : grdSI->selectionModel()->selectedRows())
        chosen << i.row();
    // The selection model does not promise grid order, so the rows are sorted to print from top to
    // bottom.
    std::sort(chosen.begin(), chosen.end());
    printer_.beginRun();
    for (int r : chosen) {
        // Skips rows whose card number is null, and any index beyond the loaded rows.
        if (r >= rows_.size() || rows_[r].cardNumberNull)
            continue;
        ReceiptData data = ReceiptFromRow(rows_[r]);
        try {
            // The header is loaded for each row, because selected rows may belong to different
            // workplaces. An error here or in printing ends the whole run; receipts already
            // printed stay printed.
            data.header = LoadReceiptHeader(db_, rows_[r].workplace);
        } catch (const DbError& e) {
            ZRSys->Dlg->ErrorMsg(e.message(), "영수증프린터 에러");
            return;
        }
        // With the box ticked each receipt is built and printed twice, as copy 1 and copy 2,
        // before the next row follows.
        for (int copy = 1; copy <= (cbTwo->isChecked() ? 2 : 1); ++copy) {
            QString error;
            if (!printer_.print(BuildReceipt(data, copy), &error)) {
                ZRSys->Dlg->ErrorMsg(error, "영수증프린터 에러");
                return;
            }
        }
    }
}

void TSINYForm::btnMajinExcelClick() {
    QString name = ChooseExportFile()(this);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    // "list" becomes "list.xlsx", while "list.XLSX" is kept because the comparison ignores case.
    if (!name.endsWith(".xlsx", Qt::CaseInsensitive))
        name += ".xlsx";
    QString error;
    // Exports every row of the last search, whatever is selected in the grid.
    if (!ExportApprovals(name, rows_, &error)) {
        ZRSys->Dlg->ErrorMsg(error, "엑셀 저장 오류");
        return;
    }
    OpenWrittenFile(name, "엑셀");
}

void TSINYForm::closeWindow() {
    // Inside an MDI area the surrounding subwindow is closed, so that no empty frame stays behind;
    // otherwise the form closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}
