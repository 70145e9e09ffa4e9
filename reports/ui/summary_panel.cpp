/*
 * Fills the summary grid of the report window from the daily summary query and paints its rows.
 * The constructor puts the model, the styler and the signals on widgets that belong to the window,
 * so those must exist first. Both search buttons end in run(), which shows its progress through
 * the window and replaces the model's table. The headers are hidden and the titles are rows of the
 * table, so the styler's row numbers count from the titles.
 */
#include "reports/ui/summary_panel.h"

#include "core/db.h"
#include "core/helpers.h"
#include "reports/report_window_lists.h"
#include "reports/ui/report_window.h"
#include "ui_report_window.h"
#include "widgets/msgbox.h"
#include "widgets/row_table_model.h"

#include <QHeaderView>
#include <QMenu>

SummaryPanel::SummaryPanel(TfrmReportAPay& window) : QObject(&window), w_(window) {
    auto* u = w_.ui();
    model_ = new RowTableModel(this);
    model_->setTable(summaryGrid(SummaryTitles(SummaryVariant::Ordinary), RowTable(SummaryColumns())));
    // Title rows, the group blocks in two alternating colours, the totals;
    // every figure stands right.
    model_->setStyler([](const RowTable& t, int r, int c, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole && r >= 0)
            return int((c >= 1 && c <= 21 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (role != Qt::BackgroundRole || r < 0)
            return QVariant();
        const bool key = (c >= 1 && c <= 3) || c == 14 || c == 15;
        if (r < 3)
            return key ? QColor(128, 203, 246) : (c >= 4 && c <= 13 ? QColor(192, 192, 0) : QColor(159, 209, 237));
        // The last three rows are totals only when there is more than the titles and one block: of
        // 9 rows, 6 to 8 are totals; of 6 rows, none.
        if (r >= t.rowCount() - 3 && t.rowCount() > 6)
            return key ? QColor(Qt::yellow) : QColor(246, 234, 128);
        // Blocks are three rows high: rows 3 to 5 divide to 1 and take this colour, rows 6 to 8
        // divide to 2 and take the next.
        if ((r / 3) % 2 == 1)
            return key ? QColor(223, 159, 231) : QColor(243, 218, 246);
        return key ? QColor(109, 227, 212) : QColor(198, 244, 239);
    });
    u->sgHap->setModel(model_);
    u->sgHap->horizontalHeader()->hide();
    u->sgHap->verticalHeader()->hide();
    u->sgHap->verticalHeader()->setDefaultSectionSize(17);
    const QList<ColumnSpec> columns = SummaryColumns();
    for (int c = 0; c < columns.size(); ++c)
        u->sgHap->setColumnWidth(c, columns[c].width);
    // A function and not a table is registered, because run() replaces the table.
    w_.registerTable("tsHap", u->sgHap, [this]() -> const RowTable& { return model_->table(); });

    pmDate_ = new QMenu(&w_);
    pmDate_->setObjectName("pmDate");
    // name is captured by value, as the loop's reference is gone when the menu is used.
    for (const QString& name : SummaryPresetNames())
        connect(pmDate_->addAction(name), &QAction::triggered, this, [this, name] { choosePreset(name); });
    u->NxButton2->setMenu(pmDate_);
    for (QDateEdit* d : {u->dtFHap, u->dtTHap})
        d->setStyleSheet("QDateEdit:focus { background: rgb(245, 249, 176); }");
    connect(u->btnSearchNHap, &QPushButton::clicked, this, [this] { ActNHapExecute(); });
    connect(u->btnSearchHap, &QPushButton::clicked, this, [this] { ActHapExecute(); });
    connect(u->btnExitHap, &QPushButton::clicked, &w_, &TfrmReportAPay::actExit);
    connect(u->btnPrintHap, &QPushButton::clicked, &w_, &TfrmReportAPay::actExit);
}

RowTable SummaryPanel::summaryGrid(const QVector<QStringList>& titles, const RowTable& rows) {
    RowTable grid(rows.columns, rows.fixedBottomRows);
    for (const QStringList& t : titles)
        grid.appendRow(QList<QVariant>(t.begin(), t.end()));
    grid.rows += rows.rows;
    return grid;
}

void SummaryPanel::choosePreset(const QString& name) {
    auto* u = w_.ui();
    QDate from, to;
    // The period changes only when SummaryPreset() returns true; otherwise both dates stay.
    if (SummaryPreset(name, u->dtTHap->date(), Today(), &from, &to)) {
        u->dtFHap->setDate(from);
        u->dtTHap->setDate(to);
    }
}

void SummaryPanel::run(SummaryVariant v) {
    auto* u = w_.ui();
    QPushButton* button = v == SummaryVariant::Ordinary ? u->btnSearchNHap : u->btnSearchHap;
    button->setEnabled(false);
    w_.showProgress("조회 중입니다.....");
    try {
        const DailySummary s = RunDailySummary(w_.db(), u->dtFHap->date(), u->dtTHap->date(), v,
                                               CompanyFilterCode(u->cbHapZasa->currentText()),
                                               [this](const QString& text) { w_.showProgress(text); });
        // A DbError skips this line, so the earlier table stays on show, while the progress text
        // and the button are still reset below.
        model_->setTable(summaryGrid(s.titles, s.rows));
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    w_.hideProgress();
    button->setEnabled(true);
}
