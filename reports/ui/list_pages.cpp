/*
 * Builds the filter bars of the list reports and turns their contents into queries. Each
 * constructor adds its widgets from left to right, closes the bar with finishBar(), links the
 * Enter order and shows an empty table so that the headings are there before the first search. The
 * base class then calls run() from its search, and run() copies the widgets into a filter, queries
 * and returns the finished table. Errors are not handled here: they pass up to
 * ReportGridPage::search(). On the pages derived from CustomerListPage, activating a row hands its
 * customer number to the opener.
 */
#include "reports/ui/list_pages.h"

#include "core/db.h"
#include "reports/balances.h"
#include "reports/call_log_report.h"
#include "reports/returns_report.h"
#include "widgets/enter_focus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

CustomerListPage::CustomerListPage(DbConnection& db, const QString& name, QWidget* parent)
    : ReportGridPage(db, name, parent) {}

// Accepts only the form "123-4567": 8 characters with the dash at index 3. The length is tested
// first, so the index is valid even for an empty text. Without an opener nothing happens.
void CustomerListPage::activated(int row, int) {
    const QString number = table().value(row, "고객번호").toString();
    // the empty row and the totals row carry no customer
    if (number.size() != 8 || number[3] != '-' || !opener_)
        return;
    opener_(number);
}

// One class serves both pages; the flag selects widget names, captions and Enter order here, and
// the query and table layout in run().
ReturnsPage::ReturnsPage(DbConnection& db, const ReportLists& lists, bool doubleReturns, QWidget* parent)
    : CustomerListPage(db, doubleReturns ? "BanBan" : "Banpum", parent), double_(doubleReturns) {
    const QString p = doubleReturns ? "BanBan" : "Banpum";
    // The widget names are composed from p, giving dtFBanpum or dtFBanBan; renaming p changes the
    // names other code could look them up by.
    addPeriod("dtF" + p, "dtT" + p, doubleReturns ? "반반입일" : "반입일", &dtFrom, &dtTo);
    cbZasa = addCombo("cb" + p + "Zasa", "자사", lists.companies);
    cbAgent = addCombo(doubleReturns ? "cbBanBanAgent" : "cbBanAgent", "판매자", lists.sellers);
    cbContact = addCombo(doubleReturns ? "cbBanBanContact" : "cbBanContact", "섭외자", lists.canvassers);
    addNumberRange(doubleReturns ? QStringList{"txtBBFSNum", "txtBBFLNum", "txtBBTSNum", "txtBBTLNum"}
                                 : QStringList{"txtFSNum", "txtFLNum", "txtTSNum", "txtTLNum"},
                   numbers);
    finishBar();
    enterChain()->add(dtFrom, dtTo);
    // on the double-returns page the "to" date leads to the number range
    enterChain()->add(dtTo, doubleReturns ? static_cast<QWidget*>(numbers[0]) : searchButton());
    enterChain()->add({cbAgent, cbContact}, searchButton());
    setSearchText(doubleReturns ? "조회 중입니다....." : "조회 중입니다.");
    showTable(ReturnsTable({}, doubleReturns));
}

ReportTable ReturnsPage::run() {
    ReturnsFilter f;
    f.doubleReturns = double_;
    f.from = dtFrom->date();
    f.to = dtTo->date();
    f.companyCode = CompanyCodeOf(cbZasa->currentText());
    f.sellerCode = ItemCodeOf(cbAgent->currentText());
    f.canvasserCode = ItemCodeOf(cbContact->currentText());
    f.numbers = rangeOf(numbers);
    // The callback passes the number of rows read to the progress text while the query is still
    // running; search() clears that text afterwards.
    return ReturnsTable(RunReturns(db_, f, [this](int read) { showProgress(ReturnsProgressText(read)); }), double_);
}

// The instalment balance option starts unchecked, matching the false given to the empty table
// below.
BalancesPage::BalancesPage(DbConnection& db, const ReportLists& lists, QWidget* parent)
    : CustomerListPage(db, "Zan", parent) {
    addPeriod("dtFZan", "dtTZan", "접수일", &dtFZan, &dtTZan);
    cbZanZasa = addCombo("cbZanZasa", "자사", lists.companies);
    cbZanAgent = addCombo("cbZanAgent", "판매자", lists.sellers);
    addNumberRange({"txtFSZan", "txtFLZan", "txtTSZan", "txtTLZan"}, numbers);
    cbHalbuZan = addCheck("cbHalbuZan", "할부내역 상의 실제 잔액 보이기", false);
    finishBar();
    enterChain()->add(dtFZan, dtTZan);
    enterChain()->add(dtTZan, searchButton());
    showTable(BalancesTable({}, false));
}

ReportTable BalancesPage::run() {
    BalancesFilter f;
    f.from = dtFZan->date();
    f.to = dtTZan->date();
    f.companyCode = CompanyCodeOf(cbZanZasa->currentText());
    f.sellerCode = ItemCodeOf(cbZanAgent->currentText());
    f.numbers = rangeOf(numbers);
    f.withInstalmentBalance = cbHalbuZan->isChecked();
    // The same flag goes to the query and to the table builder, so the layout fits the data that
    // was read.
    return BalancesTable(RunBalances(db_, f), f.withInstalmentBalance);
}

DiscountsPage::DiscountsPage(DbConnection& db, const ReportLists& lists, QWidget* parent)
    : CustomerListPage(db, "Halin", parent) {
    addPeriod("dtFHalin", "dtTHalin", "정리일자", &dtFHalin, &dtTHalin);
    cbHalinZasa = addCombo("cbHalinZasa", "자사", lists.companies);
    finishBar();
    enterChain()->add(dtFHalin, dtTHalin);
    enterChain()->add(dtTHalin, searchButton());
    showTable(DiscountsTable({}));
}

ReportTable DiscountsPage::run() {
    // The filter is filled by position: from, to, company code.
    return DiscountsTable(RunDiscounts(db_, {dtFHalin->date(), dtTHalin->date(), CompanyCodeOf(cbHalinZasa->currentText())}));
}

IncomePage::IncomePage(DbConnection& db, const ReportLists& lists, QWidget* parent)
    : CustomerListPage(db, "Incom", parent) {
    addPeriod("dtFIncom", "dtTIncom", "정리일자", &dtFIncom, &dtTIncom);
    cbIncomZasa = addCombo("cbIncomZasa", "자사", lists.companies);
    addNumberRange({"txtFSIncom", "txtFLIncom", "txtLSIncom", "txtLLIncom"}, numbers);
    cbIncom = addCombo("cbIncom", "수금방법", lists.collectionKinds);
    finishBar();
    enterChain()->add(dtFIncom, dtTIncom);
    // Both the "to" date and the collection method lead straight to the search button; the number
    // range got its own links in addNumberRange().
    enterChain()->add({dtTIncom, cbIncom}, searchButton());
    showTable(IncomeTable({}));
}

ReportTable IncomePage::run() {
    // Also filled by position, so the order here must follow the members of IncomeFilter.
    IncomeFilter f{dtFIncom->date(), dtTIncom->date(), CompanyCodeOf(cbIncomZasa->currentText()), rangeOf(numbers),
                   ItemCodeOf(cbIncom->currentText())};
    // The collection kinds are read again for each search, whereas the combo box keeps the list it
    // was built with.
    return IncomeTable(RunIncome(db_, f, CollectionKinds(db_)));
}

// Derives directly from ReportGridPage, so the customer opening of CustomerListPage does not apply
// here.
CallLogPage::CallLogPage(DbConnection& db, const ReportLists& lists, QWidget* parent) : ReportGridPage(db, "Call", parent) {
    addPeriod("dtFCall", "dtTCall", "통화일자", &dtFCall, &dtTCall);
    addNumberRange({"txtFSCall", "txtFLCall", "txtLSCall", "txtLLCall"}, numbers);
    cbConsult = addCombo("cbConsult", "상 담 자", lists.consultants);
    cbPromise = addCheck("cbPromise", "약속일자 조회 ", false);
    addPeriod("dtPFDate", "dtPTDate", "", &dtPFDate, &dtPTDate);
    cbCallZasa = addCombo("cbCallZasa", "자사", lists.companies);
    finishBar();
    enterChain()->add(dtFCall, dtTCall);
    enterChain()->add(dtPFDate, dtPTDate);
    enterChain()->add({dtTCall, dtPTDate, cbConsult, cbPromise}, searchButton());
    // the "from" sequence leads to the "to" prefix; the other edits of the
    // range to the search button
    enterChain()->add(numbers[1], numbers[2]);
    // A "to" date before its "from" date is replaced by the "from" date.
    for (auto [from, to] : {std::pair{dtFCall, dtTCall}, std::pair{dtPFDate, dtPTDate}})
        connect(to, &QDateEdit::dateChanged, this, [from, to] {
            // Complements addPeriod(), which moves "to" when "from" passes it. With "from" on 10
            // May, setting "to" to 3 May turns it into 10 May; the change this triggers finds
            // equal dates and stops.
            if (to->date() < from->date())
                to->setDate(from->date());
        });
    showTable(CallLogTable({}));
}

ReportTable CallLogPage::run() {
    CallLogFilter f;
    f.from = dtFCall->date();
    f.to = dtTCall->date();
    f.companyCode = CompanyCodeOf(cbCallZasa->currentText());
    f.consultantCode = ItemCodeOf(cbConsult->currentText());
    f.numbers = rangeOf(numbers);
    // The promise dates are filled in whether or not this box is checked; the flag travels beside
    // them.
    f.byPromise = cbPromise->isChecked();
    f.promiseFrom = dtPFDate->date();
    f.promiseTo = dtPTDate->date();
    return CallLogTable(RunCallLog(db_, f));
}
