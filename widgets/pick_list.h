// Floating pick lists of the work screens: hidden until a screen opens one
// over its controls, they hand the user's choice back through signals.
//   DataPickList     rows of a query with named fields (check-box grid)
//   TextPickList     rows of a text grid under a header row
//   DatePickerPopup  a date editor with its calendar, standing over a cell
// Enter picks, Esc escapes; Up on the first row leaves the list upward.
#pragma once

#include "widgets/check_box_grid.h"

#include <QDateEdit>
#include <QTableView>

class TextGrid;
class TextGridModel;

class DataPickList : public TCheckBoxGrid {
    Q_OBJECT

public:
    // name: the list's object name; dataset: its model's.
    DataPickList(const QString& name, const QString& dataset, const QVector<DataSetField>& fields,
                 QWidget* parent);

    DataSetModel* dataSet() const { return model_; }
    // New rows; the first (if any) becomes the current one.  `more` (if
    // given) reads the rows that follow, a page at a time as the list
    // scrolls to its end (DataSetModel::setMoreRows).
    void setRows(const QVector<QVector<QVariant>>& rows, DataSetModel::MoreRows more = {});
    // Shown at the geometry (in the parent's coordinates), above the others.
    void popUp(const QRect& geometry);
    // The current row, or -1.
    int currentRow() const;
    // A field of the current row; empty without one.
    QString text(const QString& field) const;

signals:
    void picked();       // Enter or a double click
    void escaped();      // Esc
    void leftUpward();   // Up let go on the first row

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    DataSetModel* model_;
};

class TextPickList : public QTableView {
    Q_OBJECT

public:
    // Over a grid whose row 0 is the header; the grid outlives the list's use.
    TextPickList(const QString& name, TextGrid* grid, QWidget* parent);

    TextGridModel* gridModel() const { return model_; }
    // Up leaves the list when pressed on the first row (by default, when it
    // is let go there, so that Up from the second row leaves too).
    void setLeaveOnPress(bool on) { leaveOnPress_ = on; }
    // The grid row of the current line, or -1.
    int currentGridRow() const;
    void popUp(const QRect& geometry);

signals:
    void keyTyped();     // any key pressed in the list, before it acts
    void picked();       // Enter
    void escaped();      // Esc
    void leftUpward();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    TextGridModel* model_;
    bool leaveOnPress_ = false;
};

class DatePickerPopup : public QDateEdit {
    Q_OBJECT

public:
    DatePickerPopup(const QString& name, QWidget* parent);

    // Over a cell (its rectangle in the parent's coordinates), on the date,
    // with the focus.
    void openOver(const QRect& cell, const QDate& date);

signals:
    void picked();    // Enter, or a day clicked in the calendar
    void escaped();   // Esc

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
