/*
 * Helpers for message boxes, colours and grid views, plus a delegate that turns Enter and F4 in a
 * cell editor into grid actions. The functions keep no state of their own and work on the widget
 * they are given. The delegate commits and closes the editor first, and its handler runs later
 * from the event loop.
 */
#include "ledger/ui/entry_view_kit.h"

#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace entry_view {

void showResult(const Result& r) {
    if (r.message.isEmpty())
        return;
    const QMessageBox::Icon icon = r.ok() ? QMessageBox::Information : QMessageBox::Warning;
    ZRSys->Dlg->MsgBox(r.message.text, r.message.caption, icon, QMessageBox::Ok);
}

LedgerAsker messageAsker() {
    return [](const LedgerQuestion& q) {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (q.withCancel)
            buttons |= QMessageBox::Cancel;
        switch (ZRSys->Dlg->ConfirmMsg(q.text, q.caption, buttons)) {
        case QMessageBox::Yes:
            return LedgerAnswer::Yes;
        case QMessageBox::No:
            return LedgerAnswer::No;
        // Any reply other than Yes or No counts as Cancel, even when the box offered no Cancel
        // button.
        default:
            return LedgerAnswer::Cancel;
        }
    };
}

void paintBackground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Both roles are set because some widgets paint their background with Base and others with
    // Window.
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

void focusColour(QWidget* w, bool in, const QColor& away) {
    const QColor rest = away.isValid() ? away : w->window()->palette().color(QPalette::Base);
    paintBackground(w, in ? kFocusColor : rest);
}

void setupGridView(QTableView* v, TextGridModel* m, const QList<int>& widths, int rowHeight) {
    // The model comes first: until it is set the header has no columns, and the widths applied at
    // the end would have nothing to act on.
    v->setModel(m);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(rowHeight);
    v->verticalHeader()->setMinimumSectionSize(rowHeight);
    v->horizontalHeader()->setHighlightSections(false);
    // A minimum of 0 lets very narrow columns keep the width they are given.
    v->horizontalHeader()->setMinimumSectionSize(0);
    v->horizontalHeader()->setFixedHeight(rowHeight + 2);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key opens an editor by itself; the code has to call edit().
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnWidths(v, widths);
}

void setColumnWidths(QTableView* v, const QList<int>& widths) {
    for (int i = 0; i < widths.size(); ++i) {
        // Width 0 hides the column and a positive width shows it again. Columns beyond the end of
        // the list keep their state.
        v->setColumnHidden(i, widths[i] == 0);
        if (widths[i] > 0)
            v->setColumnWidth(i, widths[i]);
    }
}

void fitColumns(QTableView* v, const QList<int>& columns, const QString& sample) {
    // Only ever widens: a sample 64 pixels wide needs 74, so a column of 55 becomes 74 and one of
    // 80 stays. Hidden columns are skipped.
    const int need = v->fontMetrics().horizontalAdvance(sample) + 10;
    for (int c : columns)
        if (!v->isColumnHidden(c) && v->columnWidth(c) < need)
            v->setColumnWidth(c, need);
}

void headerColour(QTableView* v, const QColor& c) {
    v->horizontalHeader()->setStyleSheet(QString("QHeaderView::section { background-color: %1; border: 1px solid "
                                                 "#b0a0b8; padding: 0px 2px; }")
                                             .arg(c.name()));
}

TextGrid headedGrid(const QStringList& header, int rows) {
    TextGrid g(int(header.size()), rows);
    g.setHeader(header);
    return g;
}

bool editorOpen(const QTableView* v) {
    const QWidget* f = QApplication::focusWidget();
    // Focus on the view itself does not count, only on a widget inside it.
    return f && f != v && v->isAncestorOf(f);
}

bool emptyCurrentCell(QTableView* v, int key) {
    if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
        return false;
    const QModelIndex i = v->currentIndex();
    // True only if the cell is editable and the model accepted the empty text.
    return i.isValid() && (i.flags() & Qt::ItemIsEditable) && v->model()->setData(i, QString(), Qt::EditRole);
}

EnterDelegate::EnterDelegate(QTableView* view, std::function<void()> onEnter, std::function<void()> onF4,
                             Typed onTyped)
    : QStyledItemDelegate(view), view_(view), onEnter_(std::move(onEnter)), onF4_(std::move(onF4)),
      onTyped_(std::move(onTyped)) {}

QWidget* EnterDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setFrame(false);
        if (onTyped_) {
            // Row and column are copied as numbers because a QModelIndex should not be kept.
            // textEdited reports the user's typing only, not the text set when the editor is
            // filled.
            const int row = index.row(), column = index.column();
            QObject::connect(e, &QLineEdit::textEdited, view_,
                             [typed = onTyped_, row, column](const QString& t) { typed(row, column, t); });
        }
    }
    return w;
}

bool EnterDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // F4 without a handler falls through to the base class. Enter has no such test, so onEnter
        // must be callable.
        const bool enter = IsEnterKey(k), f4 = k->key() == Qt::Key_F4 && onF4_;
        if (enter || f4) {
            auto* w = qobject_cast<QWidget*>(editor);
            // The text is committed while the editor still exists, and NoHint keeps the view from
            // opening a neighbouring cell. The zero timer delays the handler until this event is
            // finished, so it sees the stored text and can move or edit freely.
            emit commitData(w);
            emit closeEditor(w, QAbstractItemDelegate::NoHint);
            QTimer::singleShot(0, view_, enter ? onEnter_ : onF4_);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

}  // namespace entry_view
