/*
 * Three report pages that turn their filter widgets into a query and hand the resulting table to
 * the shared grid page. Each constructor lays out its filters, closes the bar with finishBar() and
 * shows an empty table, so the columns stand before the first search. run() reads the widgets
 * afresh for each search. The printouts are built from the table on show and not from a new query,
 * and the region page can also expand its rows in place.
 */
#include "reports/ui/sales_pages.h"

#include "core/db.h"
#include "core/helpers.h"
#include "print/print_output.h"
#include "reports/sales_by_seller.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

SellerSalesPage::SellerSalesPage(DbConnection& db, const ReportLists& lists, QWidget* parent)
    : ReportGridPage(db, "Agent", parent) {
    cbAgentZasa = addCombo("cbAgentZasa", "자사", lists.companies);
    cbAgent = addCombo("cbAgent", "판매자", lists.sellers);
    cbPum = addCombo("cbPum", "제품", lists.products);
    cbViewAgent = addCheck("cbViewAgent", "판매기간 조회 ", true);
    addPeriod("dtAgentFDate", "dtAgentTDate", "", &dtAgentFDate, &dtAgentTDate);
    cbViewJubsu = addCheck("cbViewJubsu", "접수기간 조회 ", false);
    addPeriod("dtFJubsu", "dtTJubsu", "", &dtFJubsu, &dtTJubsu);
    finishBar();
    BitBtn4 = addButton("BitBtn4", "인 쇄");
    connect(BitBtn4, &QPushButton::clicked, this, &SellerSalesPage::printGrid);
    showTable(SellerSalesTable({}));
}

ReportTable SellerSalesPage::run() {
    SellerSalesFilter f;
    f.companyCode = CompanyCodeOf(cbAgentZasa->currentText());
    f.sellerCode = ItemCodeOf(cbAgent->currentText());
    f.productCode = ItemCodeOf(cbPum->currentText());
    // Both periods are filled in whether or not their boxes are checked; bySaleDate and
    // byReceiptDate tell the query which of them to apply.
    f.bySaleDate = cbViewAgent->isChecked();
    f.saleFrom = dtAgentFDate->date();
    f.saleTo = dtAgentTDate->date();
    f.byReceiptDate = cbViewJubsu->isChecked();
    f.receiptFrom = dtFJubsu->date();
    f.receiptTo = dtTJubsu->date();
    return SellerSalesTable(RunSellerSales(db_, f));
}

bool SellerSalesPage::printGrid() {
    // Index 0 is the "모두" line in the tests' lists and -1 is no selection; both leave the product
    // empty, so the printout gets one only when it was picked.
    const QString product = cbPum->currentIndex() > 0 ? cbPum->currentText() : QString();
    const PrintDocument doc = SellerSalesPrintout(table(), cbAgent->currentText(), product);
    auto out = printOutput()(this);
    const bool ok = out->print(doc);
    // print() may fail without an error text; then no box is shown and only the return value
    // tells.
    if (!ok && !out->error().isEmpty())
        ZRSys->Dlg->ShowError(out->error());
    return ok;
}

AdvancesPage::AdvancesPage(DbConnection& db, const ReportLists& lists, const QString& officeCode, QWidget* parent)
    : ReportGridPage(db, "APay", parent), office_(officeCode) {
    addPeriod("dtFromAPay", "dtToAPay", "지급일자", &dtFromAPay, &dtToAPay);
    addNote("lbAPayDateNote", "(가불을 저장할 때는 시작일자로 저장됩니다)");
    // The order of these lines is that of kinds[] in filter(), which maps the index; change the
    // two together.
    cbDates = addCombo("cbDates", "", {"두 일자 사이", "이후", "당일만", "이전"});
    cbAPayAgent = addCombo("cbAPayAgent", "판매사원", lists.sellers);
    txtAPay = addEdit("txtAPay", "금액");
    cbAmount = addCombo("cbAmount", "", {"작은 금액", "큰 금액"});
    txtAPayNY = addEdit("txtAPayNY", "지급내용");
    addNote("lbAPayTextNote", "(지급내용은 조회 시 적용되지 않습니다)");
    finishBar();
    btnSaveAPay = addButton("btnSaveAPay", "저 장");
    btnPrint = addButton("btnPrint", "인 쇄");
    connect(btnSaveAPay, &QPushButton::clicked, this, &AdvancesPage::save);
    connect(btnPrint, &QPushButton::clicked, this, &AdvancesPage::printGrid);
    // textEdited comes from typing and not from setText, so rewriting the field here does not call
    // the handler again. Text that does not parse stays as typed and leaves the button as it was;
    // a zero amount disables saving.
    connect(txtAPay, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto v = Won::Parse(text, Won::Empty::Zero)) {
            txtAPay->setText(v->text());
            btnSaveAPay->setEnabled(!v->isZero());
        }
    });
    showTable(AdvancesTable({}));
}

AdvanceFilter AdvancesPage::filter() const {
    AdvanceFilter f;
    static const AdvanceFilter::Dates kinds[] = {AdvanceFilter::Dates::Between, AdvanceFilter::Dates::After,
                                                 AdvanceFilter::Dates::On, AdvanceFilter::Dates::Before};
    // No selection gives index -1, which the clamp turns into 0, Between; index 2, "당일만", gives
    // On.
    f.dates = kinds[std::clamp(cbDates->currentIndex(), 0, 3)];
    f.from = dtFromAPay->date();
    f.to = dtToAPay->date();
    f.sellerCode = ItemCodeOf(cbAPayAgent->currentText());
    f.amountText = txtAPay->text();
    f.atMost = cbAmount->currentIndex() == 0;
    return f;
}

ReportTable AdvancesPage::run() {
    const AdvanceResult r = ListAdvances(db_, filter());
    // Kept for printGrid(), which prints this total beside the same rows.
    total_ = r.total;
    return AdvancesTable(r);
}

bool AdvancesPage::save() {
    const AdvanceSaveResult r =
        SaveAdvance(db_, {cbAPayAgent->currentText(), dtFromAPay->date(), txtAPay->text(), txtAPayNY->text(), office_});
    if (!r.saved) {
        ZRSys->Dlg->Warning(r.message);
        return false;
    }
    search();
    return true;
}

bool AdvancesPage::printGrid() {
    const AdvanceFilter f = filter();
    AdvancePrintHeader h{cbAPayAgent->currentText(), AdvancePeriodText(f), QString()};
    const QString amount = txtAPay->text().trimmed();
    // With 5,000 typed and "작은 금액" chosen the header reads "5,000 이하"; an empty field leaves the
    // amount text empty.
    if (!amount.isEmpty())
        h.amountText = amount + (f.atMost ? " 이하" : " 이상");
    auto out = printOutput()(this);
    return out->print(AdvancesPrintout(table(), h, total_));
}

RegionSalesPage::RegionSalesPage(DbConnection& db, const ReportLists& lists, QWidget* parent)
    : ReportGridPage(db, "Zone", parent) {
    addPeriod("dtFZone", "dtTZone", "판매일자", &dtFZone, &dtTZone);
    cbZoneZasa = addCombo("cbZoneZasa", "자사", lists.companies);
    cbZonePum = addCombo("cbZonePum", "제품", lists.products);
    cbCheckDate = addCheck("cbCheckDate", "판매일자 별로 묶기", true);
    finishBar();
    showTable(RegionSalesTable({}, true));
}

RegionSalesFilter RegionSalesPage::filter() const {
    return {dtFZone->date(), dtTZone->date(), CompanyCodeOf(cbZoneZasa->currentText()),
            ItemCodeOf(cbZonePum->currentText()), cbCheckDate->isChecked()};
}

// The same check box reaches the query through filter() and the table's layout directly, so rows
// and columns agree on the grouping.
ReportTable RegionSalesPage::run() { return RegionSalesTable(RunRegionSales(db_, filter()), cbCheckDate->isChecked()); }

void RegionSalesPage::breakDown(int row, int column) {
    ReportTable& t = mutableTable();
    const int region = t.column("region"), district = t.column("district");
    // the totals row breaks down into nothing
    if ((column != region && column != district) || row < 0 || row >= t.rowCount() - 1 ||
        t.text(row, column).isEmpty())
        return;
    // A region or date may stand only in the first row of its group, so the nearest filled cell at
    // or above the row is taken, or an empty string when there is none.
    auto above = [&t](int r, int col) {
        for (; r >= 0; --r)
            if (!t.text(r, col).isEmpty())
                return t.text(r, col);
        return QString();
    };
    // A region cell gives "서울", a district cell below it "서울 강남구".
    const QString prefix =
        column == region ? t.text(row, region) : above(row, region) + " " + t.text(row, district);
    const QString day = cbCheckDate->isChecked() ? above(row, t.column("date")) : QString();
    const int level = column == region ? 1 : 2;
    try {
        InsertRegionParts(t, row, BreakDownRegion(db_, filter(), prefix, day, level), level);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    // The rows were inserted straight into the page's table, so the grid has to be told of them.
    refreshGrid();
}
