/*
 * Registers the factories from which a report window builds its page panels. The window's
 * constructor runs a factory with itself and the tab: the panel is made with the window's lists,
 * its dates are tied to the tab's, and a grid panel also gets its export and progress hooked to
 * the window. Registration therefore has to come before a window is created.
 */
#include "reports/ui/report_pages_registry.h"

#include "reports/report_window_lists.h"
#include "reports/ui/banded_pages.h"
#include "reports/ui/list_pages.h"
#include "reports/ui/report_window.h"
#include "reports/ui/sales_pages.h"
#include "widgets/enter_focus.h"

#include <QDateEdit>
#include <QPushButton>

namespace {

ReportLists listsOf(TfrmReportAPay& w) {
    // The values go by position, in the field order of ReportLists; the consultants start with the
    // entry "모두".
    ReportLists l{w.companyLines, w.sellerLines, w.canvasserLines, w.productLines, w.collectionKindLines, {"모두"}};
    for (const Consultant& c : Consultants(w.db()))
        l.consultants << c.name + " [" + c.code + "]";
    return l;
}

// The page's date fields outside the panel are the ones the user sees; the
// panel's fields of the same names are hidden and follow them both ways,
// and Enter moves on from and to the shown ones.
void adoptDates(QWidget* page, QWidget* panel) {
    auto* enter = panel->findChild<EnterFocusChain*>();
    for (QDateEdit* shown : page->findChildren<QDateEdit*>()) {
        if (panel->isAncestorOf(shown))
            continue;
        auto* own = panel->findChild<QDateEdit*>(shown->objectName());
        if (!own)
            continue;
        // After the rename only the shown field answers to this name once the panel sits inside
        // the page, so the window's focus lookup by name finds the visible one.
        own->setObjectName(own->objectName() + "Panel");
        own->hide();
        // Copied before the connections are made, so the panel starts with the default period the
        // window has already set.
        own->setDate(shown->date());
        QObject::connect(shown, &QDateEdit::dateChanged, own, &QDateEdit::setDate);
        // The two connections do not echo for ever: setDate with the date already held emits no
        // dateChanged.
        QObject::connect(own, &QDateEdit::dateChanged, shown, &QDateEdit::setDate);
        if (enter)
            enter->substitute(own, shown);
    }
}

// The window's export menu serves a page's grid from the page's typed rows.
void serveExport(TfrmReportAPay& w, const QString& page, ReportGridPage* panel) {
    // The explicit return type matters: without it the lambda would return a copy of the table,
    // and the caller's reference would dangle.
    w.registerTable(page, panel->grid(), [panel]() -> const ReportTable& { return panel->table(); });
}

template <class Make>
void add(const QString& page, Make make) {
    TfrmReportAPay::registerPagePanel(page, [make, page](TfrmReportAPay& w, QWidget* tab) -> QWidget* {
        QWidget* panel = make(w);
        adoptDates(tab, panel);
        if (auto* grid = qobject_cast<ReportGridPage*>(panel)) {
            serveExport(w, page, grid);
            QObject::connect(grid, &ReportGridPage::progressShown, &w, [&w](const QString& text) {
                if (text.isEmpty())
                    w.hideProgress();
                else
                    w.showProgress(text);
            });
        }
        return panel;
    });
}

template <class P>
P* withOpener(P* page, TfrmReportAPay& w) {
    // The page's lambda holds its own copy of the function; with an empty one in the context the
    // page gets no opener.
    auto open = w.context().openCustomer;
    if (open)
        page->setCustomerOpener([open](const QString& n) { open(n); });
    return page;
}

}  // namespace

void RegisterReportPages() {
    add("tsAPay", [](TfrmReportAPay& w) {
        auto* p = new AdvancesPage(w.db(), listsOf(w), w.context().officeCode);
        p->btnSaveAPay->setEnabled(w.context().grade <= 2);
        return p;
    });
    add("tsAgent", [](TfrmReportAPay& w) { return new SellerSalesPage(w.db(), listsOf(w)); });
    add("tsZone", [](TfrmReportAPay& w) { return new RegionSalesPage(w.db(), listsOf(w)); });
    add("tsBanpum", [](TfrmReportAPay& w) { return withOpener(new ReturnsPage(w.db(), listsOf(w), false), w); });
    add("tsBanBan", [](TfrmReportAPay& w) { return withOpener(new ReturnsPage(w.db(), listsOf(w), true), w); });
    add("tsZan", [](TfrmReportAPay& w) { return withOpener(new BalancesPage(w.db(), listsOf(w)), w); });
    add("tsHalin", [](TfrmReportAPay& w) { return withOpener(new DiscountsPage(w.db(), listsOf(w)), w); });
    add("tsIncom", [](TfrmReportAPay& w) { return withOpener(new IncomePage(w.db(), listsOf(w)), w); });
    add("tsCall", [](TfrmReportAPay& w) { return new CallLogPage(w.db(), listsOf(w)); });
    add("tsFee", [](TfrmReportAPay& w) { return new FeePage(w.db(), listsOf(w)); });
    add("tsWJ", [](TfrmReportAPay& w) { return new LedgerPage(w.db(), listsOf(w)); });
}
