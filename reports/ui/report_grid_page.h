// The common body of the report pages with a grid: a filter bar, the
// search button, the grid over the report's typed rows (a title click sorts
// them on their values), a double click hook and the export of the rows to
// .xlsx.  Each page is a class of its own that adds its filters and runs its
// report; the report window puts the page's widget on its tab.
#pragma once

#include "reports/report_filters.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

class DbConnection;
class EnterFocusChain;
class PrintOutput;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RowTableModel;

// Where printouts go: the print preview by default; tests put a stand-in.
using PrintOutputFactory = std::function<std::unique_ptr<PrintOutput>(QWidget* parent)>;
PrintOutputFactory DefaultPrintOutput();

// The lookup lists a page fills its choices from (the window's lists).
struct ReportLists {
    QStringList companies, sellers, canvassers, products, collectionKinds, consultants;
};

class ReportGridPage : public QWidget {
    Q_OBJECT

public:
    ReportGridPage(DbConnection& db, const QString& name, QWidget* parent = nullptr);
    ~ReportGridPage() override;

    QWidget* widget() { return this; }
    QTableView* grid() const { return view_; }
    const ReportTable& table() const;
    QPushButton* searchButton() const { return search_; }
    void setPrintOutput(PrintOutputFactory f) { print_ = std::move(f); }
    // The rows to a .xlsx file (title row first; amounts and counts as
    // numbers, dates as dates); false with a message shown.
    bool exportTo(const QString& fileName);

public slots:
    void search();

signals:
    // The grid shows new rows (a search, a sort, a breakdown).
    void tableShown();
    // The progress text of a running search (empty: the search is over).
    void progressShown(const QString& text);

protected:
    // Runs the report (may throw DbError or ConversionError).
    virtual ReportTable run() = 0;
    // A double click on a row of the table.
    virtual void activated(int row, int column) { Q_UNUSED(row) Q_UNUSED(column) }

    void showTable(ReportTable table);
    // Changes to the rows are shown by refreshGrid().
    ReportTable& mutableTable();
    void refreshGrid();

    // Filter controls, laid out left to right in the filter bar.
    QDateEdit* addDate(const QString& name, const QString& label, const QDate& date);
    // "from" and "to" dates; a later "from" date pulls "to" up to it.
    void addPeriod(const QString& fromName, const QString& toName, const QString& label, QDateEdit** from,
                   QDateEdit** to);
    QComboBox* addCombo(const QString& name, const QString& label, const QStringList& items);
    QCheckBox* addCheck(const QString& name, const QString& text, bool checked);
    QLineEdit* addEdit(const QString& name, const QString& label, int maxLength = 0);
    // The four edits of a number range; typing in a "from" edit copies the
    // text into the matching "to" edit.
    void addNumberRange(const QStringList& names, QLineEdit* edits[4]);
    NumberRange rangeOf(QLineEdit* const edits[4]) const;
    QPushButton* addButton(const QString& name, const QString& text);
    // A note in the filter bar.
    QLabel* addNote(const QString& name, const QString& text);
    // Puts the search button after the filters.
    void finishBar();
    // Where Enter in a filter moves the focus (the number range's edits move
    // to the search button unless the page says otherwise).
    EnterFocusChain* enterChain() const { return enter_; }
    // The text shown while the search runs (empty: none), and a progress
    // text on the way; the page's texts end when the search does.
    void setSearchText(const QString& text) { searchText_ = text; }
    void showProgress(const QString& text);
    PrintOutputFactory printOutput() const { return print_; }

    DbConnection& db_;

private:
    QHBoxLayout* bar_;
    QPushButton* search_;
    QTableView* view_;
    RowTableModel* model_;
    PrintOutputFactory print_;
    EnterFocusChain* enter_;
    QString searchText_, progress_;
};
