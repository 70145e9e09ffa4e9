// The daily business summary page of the report window: the period with
// its presets, the two runs and the summary grid.
#pragma once

#include "reports/daily_summary.h"

#include <QObject>

class QMenu;
class RowTableModel;
class TfrmReportAPay;

class SummaryPanel : public QObject {
    Q_OBJECT

public:
    explicit SummaryPanel(TfrmReportAPay& window);

    RowTableModel* model() const { return model_; }
    QMenu* pmDate() const { return pmDate_; }

    void ActNHapExecute() { run(SummaryVariant::Ordinary); }
    void ActHapExecute() { run(SummaryVariant::Other); }
    // A preset of the period menu ("당일", "1개월", ...).
    void choosePreset(const QString& name);

private:
    void run(SummaryVariant variant);
    // The grid's rows: the three title rows above the summary's rows.
    static RowTable summaryGrid(const QVector<QStringList>& titles, const RowTable& rows);

    TfrmReportAPay& w_;
    RowTableModel* model_;
    QMenu* pmDate_;
};
