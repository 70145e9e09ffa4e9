// The report window TfrmReportAPay ("보고서"): one MDI child holding every
// report on the pages of pcReport.  It keeps the pages the user's grade
// allows, fills the lookup lists, sets the default periods, checks the share
// folder of the consultants' files and offers the grid export menu.  The
// arrears page (ArrearsPanel) and the summary page (SummaryPanel) are panels
// of their own; the other reports plug their page panels in through
// registerPagePanel().
#pragma once

#include "core/desk_session.h"
#include "reports/report_window_export.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class DbConnection;
class QAction;
class QMenu;
class QTableView;
class ArrearsPanel;
class SummaryPanel;

namespace Ui {
class TfrmReportAPay;
}

// The desk session (connection, grade, default workplace, the colours of
// old and new rows, the frame's close contract and folder chooser) and what
// is the window's own: the drill-down into customer entry.
struct ReportWindowContext : DeskSession {
    std::function<bool(const QString&)> openCustomer;   // "123-4567" in customer entry
};

class TfrmReportAPay : public QWidget {
    Q_OBJECT

public:
    explicit TfrmReportAPay(const ReportWindowContext& context, QWidget* parent = nullptr);
    ~TfrmReportAPay() override;

    Ui::TfrmReportAPay* ui() const { return ui_; }
    const ReportWindowContext& context() const { return ctx_; }
    DbConnection& db() const { return *ctx_.db; }

    // A page panel of another report: made when the window is created, for
    // the pages the grade keeps, and put into the page's host area.
    using PagePanelFactory = std::function<QWidget*(TfrmReportAPay& window, QWidget* page)>;
    static void registerPagePanel(const QString& page, PagePanelFactory factory);
    static void clearPagePanels();   // tests
    // Puts a panel into a page's host area; false when the page is not kept.
    bool setPagePanel(const QString& page, QWidget* panel);
    // A page's grid over typed rows that the export menu serves while its
    // page is active (the menu is attached as the grade allows): the values
    // are written as they are.  A table without titles carries its title
    // rows as its first rows.
    void registerTable(const QString& page, QTableView* grid, std::function<const RowTable&()> table);

    // The lists every report page fills its choices from.
    QStringList companyLines, sellerLines, canvasserLines, productLines, collectionKindLines;
    QString shareFolder() const { return share_; }

    ArrearsPanel* arrears() const { return arrears_; }
    SummaryPanel* summary() const { return summary_; }

    // The progress panel pnAlim, centred on the window.
    void showProgress(const QString& text);
    void hideProgress();

    // The export menu's commands on the active page's grid; the file is
    // written under the program's temp folder and opened by the desktop.
    // Returns the file written, or empty (a message was shown).
    QString exportActiveGrid(GridExport mode);
    QMenu* pmAgent() const { return pmAgent_; }
    QAction *mnuCopyAll, *mnuCopyR, *mnuToExcel, *mnuToExcelR;

    // "나가기": closes the window (its MDI window too, which frees it).
    void actExit();

    // Checks the share folder of the consultants' files (at creation).
    void checkShareFolder();

signals:
    // Each text the progress panel shows (empty: the panel is hidden).
    void progressShown(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void keepPagesByGrade();
    void fillLists();
    void setDefaultPeriods();

    ReportWindowContext ctx_;
    Ui::TfrmReportAPay* ui_;
    ArrearsPanel* arrears_ = nullptr;
    SummaryPanel* summary_ = nullptr;
    QMenu* pmAgent_;
    struct Grid {
        QPointer<QTableView> view;
        std::function<const RowTable&()> table;
    };
    void attachMenu(const QString& page, QTableView* grid);
    QHash<QString, Grid> grids_;
    QString share_;
};
