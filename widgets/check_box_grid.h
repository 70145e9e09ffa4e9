// Data grids over dataset rows: TWDBGrid lets the mouse wheel move the current
// row; TCheckBoxGrid draws Boolean fields as check boxes that a click toggles
// (a greyed box for a null value), keeps leading columns in the fixed colour
// and out of the selection, and paints the selected cell white on blue.
//
// DataSetModel holds the rows of one query for such a grid: named fields with
// titles, widths and alignment, Boolean fields told apart.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>
#include <functional>

class Query;

struct DataSetField {
    QString name;              // column of the query
    QString title;             // column title; the name when empty
    int width = 64;            // 0 hides the column
    bool boolean = false;      // drawn as a check box
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Answered for every cell: whether its field is Boolean.
    static constexpr int BooleanFieldRole = Qt::UserRole + 1;

    explicit DataSetModel(QObject* parent = nullptr);

    void setFields(const QVector<DataSetField>& fields);
    const QVector<DataSetField>& fields() const { return fields_; }
    // Replaces every row; a row holds one value per field (a null QVariant
    // for Null).
    void setRows(const QVector<QVector<QVariant>>& rows);
    // Rows that follow those set, read a page at a time as the view
    // scrolls to the end: `more` returns the next page, none at the end.
    // Setting rows again (or clearing) drops it.
    using MoreRows = std::function<QVector<QVector<QVariant>>()>;
    void setMoreRows(MoreRows more) { more_ = std::move(more); }
    // Reads every row of an opened query, the fields by name.
    void load(const Query& query);
    void clear();
    // Whether a dataset is open: rows were set and not cleared.
    bool isOpen() const { return open_; }
    void setEditable(bool on) { editable_ = on; }

    QVariant value(int row, const QString& field) const;
    QString text(int row, const QString& field) const;
    int fieldIndex(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    QVector<DataSetField> fields_;
    MoreRows more_;
    QVector<QVector<QVariant>> rows_;
    bool open_ = false;
    bool editable_ = false;
};

class TWDBGrid : public QTableView {
    Q_OBJECT

public:
    explicit TWDBGrid(QWidget* parent = nullptr);

protected:
    // The wheel moves the current row by one per notch.
    void wheelEvent(QWheelEvent* event) override;
};

class CheckBoxGridDelegate;

class TCheckBoxGrid : public TWDBGrid {
    Q_OBJECT
    Q_PROPERTY(int FixedCols READ fixedCols WRITE setFixedCols)

public:
    explicit TCheckBoxGrid(QWidget* parent = nullptr);

    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int count);
    // Column widths from the model's fields (DataSetModel).
    void applyFieldWidths();
    // Whether a cell of the column can be selected (at or beyond FixedCols).
    bool SelectCell(int column) const { return column >= fixedCols_; }

signals:
    // A data cell was clicked (after any toggle).
    void cellClicked(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    int fixedCols_ = 1;
    CheckBoxGridDelegate* delegate_;
    QPersistentModelIndex pressed_;
};
