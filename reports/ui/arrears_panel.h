// The arrears page of the report window: the search, the row marks, the
// long-term nonpayer marking, the printout, the drill-down into customer
// entry, the SMS hand-off and the consultants' assignment panel.
#pragma once

#include "core/row_table.h"

#include <QObject>
#include <QStringList>
#include <QVector>

class PrintOutput;
class QTableView;
class RowTableModel;
class TfrmReportAPay;
struct SmsHandOff;

class ArrearsPanel : public QObject {
    Q_OBJECT

public:
    explicit ArrearsPanel(TfrmReportAPay& window);

    RowTableModel* model() const { return misu_; }
    RowTableModel* consultantModel() const { return consultants_; }

    void btnSearchMisuClick();
    void btnLongImcomClick();
    void BitBtn17Click();
    void btnSendSMSClick();
    void sgMisuDblClick();
    void btnShareClick();
    void btnSaveBaedangClick();
    void btnDelBaedangClick();
    // A click on a consultant row: in random mode, the marked rows go to him.
    void sgBaedangStateClick(int row);
    // Rebuilds the consultant table and the counts of the pending files.
    void refreshAssignCounts();

    // Where the printout goes (the preview by default); tests hand in theirs.
    static void setPrintOutput(PrintOutput* output);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayAssign() const;
    bool needShareFolder() const;
    void connectFields();

    TfrmReportAPay& w_;
    QTableView* grid_;
    static RowTable consultantTable();
    // The rows of the list (without the empty row the grid keeps when there is none).
    QList<int> listedRows() const;
    QVector<QStringList> rowTexts(const QList<int>& rows) const;

    RowTableModel* misu_;
    RowTableModel* consultants_;
    bool dragging_ = false;
};
