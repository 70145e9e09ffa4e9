// The model behind a report grid: the report's rows as texts (each row
// held as one packed text, not an item per cell), a mark per row where the report has one,
// sorting by a column as the report window sorts (amounts by value, a
// second sort of the same column reverses, a totals row stays at the
// bottom), and the colours of the row kinds.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <functional>

class ReportRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ReportRowsModel(QObject* parent = nullptr);

    void setTitles(const QStringList& titles);
    const QStringList& titles() const { return titles_; }
    // Replaces the rows; every mark is cleared.  An empty list leaves one
    // empty row, as the grids keep after a search without result.
    void setRows(const QVector<QStringList>& rows);
    // Rows already packed (PackRow), for long lists.
    void setPackedRows(QVector<QString> rows);
    // The same, the grid filling `chunk` rows at a time; `before` hears the
    // number of the next row to show (from 1) and the row count before each
    // chunk, and the last row's number when it is in (unless it began a chunk).
    void fillPackedRows(QVector<QString> rows, int chunk, const std::function<void(int row, int count)>& before);
    static QString PackRow(const QStringList& cells);
    // The rows as cell lists (built on each call).
    QVector<QStringList> rows() const;
    QStringList row(int row) const;
    QString cell(int row, int column) const;

    void setAmountColumns(const QSet<int>& columns) { amounts_ = columns; }
    void setRightAligned(const QSet<int>& columns) { right_ = columns; }
    void setMarkColumn(int column) { markColumn_ = column; }
    void setKindColumn(int column, const QColor& oldColour, const QColor& newColour);
    // Grids with a totals row keep their last row in place when sorting.
    void setKeepLastRow(bool keep) { keepLast_ = keep; }
    // A painter of its own: the background of a cell (invalid: the default).
    void setBackground(std::function<QColor(int row, int column)> f) { background_ = std::move(f); }

    bool isMarked(int row) const { return row >= 0 && row < marks_.size() && marks_[row]; }
    void setMarked(int row, bool on);
    void toggleMark(int row) { setMarked(row, !isMarked(row)); }
    QVector<int> markedRows() const;
    // Removes the marked rows (their marks with them).
    void removeMarked();

    void sortByColumn(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList titles_;
    QVector<QString> rows_;
    QVector<bool> marks_;
    QSet<int> amounts_, right_;
    int markColumn_ = -1;
    int kindColumn_ = -1;
    QColor oldColour_, newColour_;
    bool keepLast_ = false;
    std::function<QColor(int, int)> background_;
};
