// The fee page (tsFee) and the customer ledger page (tsWJ): banded tables
// shown under a two-level header (the band row spans its columns above the
// column captions), with a footer of sums and the export to .xlsx.
#pragma once

#include "reports/banded_table.h"
#include "reports/fees_ledger.h"
#include "reports/ui/report_grid_page.h"

#include <QAbstractTableModel>
#include <functional>

class EnterFocusChain;
class QRadioButton;

// Row 0: the bands; then the rows; last the footer.
class BandedTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;
    void setTable(BandedTable table);
    const BandedTable& table() const { return table_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    BandedTable table_;
};

class BandedPage : public QWidget {
    Q_OBJECT

public:
    BandedPage(DbConnection& db, const QString& name, QWidget* parent = nullptr);
    QTableView* grid() const { return view_; }
    const BandedTable& table() const { return model_->table(); }
    bool exportTo(const QString& fileName);
    // The "엑 셀" button: the save dialog, the export, and the written file
    // opened by the desktop.  False when cancelled or not written.
    bool exportAndOpen(const QString& defaultName);
    // The save dialog (tests put a stand-in): the file chosen, empty on cancel.
    static std::function<QString(QWidget* parent, const QString& defaultName)>& ChooseExportFile();

protected:
    void show(BandedTable table);
    QHBoxLayout* bar() const { return bar_; }
    // Where Enter in a filter moves the focus.
    EnterFocusChain* enterChain() const { return enter_; }
    DbConnection& db_;

private:
    QHBoxLayout* bar_;
    QTableView* view_;
    BandedTableModel* model_;
    EnterFocusChain* enter_;
};

class FeePage : public BandedPage {
    Q_OBJECT

public:
    FeePage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);
    void search();

    QDateEdit *dtFeeFrom, *dtFeeTo;
    QLineEdit *txtFSFee, *txtFLFee, *txtLSFee, *txtLLFee;
    QComboBox *cbFee, *cbFeeZS;
    QCheckBox* cbSGBN;
    QPushButton *btnFee, *btnFeeExcel;
};

class LedgerPage : public BandedPage {
    Q_OBJECT

public:
    LedgerPage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);
    // Runs the ledger; without any condition it first asks whether every
    // customer's instalments should be read.  False when not run.
    bool search();

    QCheckBox* cbWJJubsu;
    QDateEdit *dtWJFDate, *dtWJTDate;
    QComboBox *cbWJAgent, *cbWJPum;
    QLineEdit *txtWJFS, *txtWJFL, *txtWJLS, *txtWJLL;
    QRadioButton *rdHB, *rdRecent;
    QPushButton *btnWJSearch, *btnWJExcel;

private:
    int groups_ = 1;
};
