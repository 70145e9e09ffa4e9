// What the panels of the customer entry screen share: the screen's colours,
// the set-up of its grid views and the cell delegate that confirms with Enter.
#pragma once

#include "core/text_grid.h"
#include "ledger/ledger_result.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QTableView;
class TextGridModel;

namespace entry_view {

inline const QColor kFocusColor(242, 243, 211);
inline const QColor kCaptionColor(243, 218, 246);
inline const QColor kNumberBarColor(233, 196, 244);
inline const QColor kMoneyGreen(192, 220, 192);
inline const QColor kPresentHeader(198, 244, 239);
inline const QColor kPaidColor(186, 183, 241);

// A ledger step's message in a box (information when done, a warning
// otherwise); nothing when it has none.
void showResult(const Result& r);
// The ledger's questions as Yes/No (/Cancel) boxes.
LedgerAsker messageAsker();

void paintBackground(QWidget* w, const QColor& c);
// The focus colour while the widget has the focus, the window's base colour
// (or `away`) when it has left.
void focusColour(QWidget* w, bool in, const QColor& away = QColor());
void setupGridView(QTableView* v, TextGridModel* m, const QList<int>& widths, int rowHeight = 18);
// The widths of the grids were set for a narrower Windows font: a column
// whose sample text (a date, an amount) does not fit is widened to fit it.
void fitColumns(QTableView* v, const QList<int>& columns, const QString& sample);
void setColumnWidths(QTableView* v, const QList<int>& widths);
void headerColour(QTableView* v, const QColor& c);
TextGrid headedGrid(const QStringList& header, int rows = 2);
// A cell editor of the view has the focus.
bool editorOpen(const QTableView* v);
// Delete or Backspace on a cell without its editor open empties the cell
// (a refused text included), ready to be confirmed empty.
bool emptyCurrentCell(QTableView* v, int key);

// Enter in a cell editor commits the text, closes the editor and then runs
// the grid's Enter handler; F4 likewise runs its F4 handler when it has one.
// With a typing handler, each change of an editor's text is reported (the
// pick lists open while a name is typed).
class EnterDelegate : public QStyledItemDelegate {
public:
    using Typed = std::function<void(int row, int column, const QString& text)>;
    EnterDelegate(QTableView* view, std::function<void()> onEnter, std::function<void()> onF4 = {},
                  Typed onTyped = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    QTableView* view_;
    std::function<void()> onEnter_, onF4_;
    Typed onTyped_;
};

}  // namespace entry_view
