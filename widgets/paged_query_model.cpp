/*
 * Reads a select page by page: pageSql wraps it with a condition on lastKey_, an order and a
 * limit, and fetchMore runs that text, appends the rows and moves lastKey_ on. The first page also
 * brings the column names, so the model has no columns before it. atEnd_ stops the cycle through
 * canFetchMore, after a short page as well as after an error.
 */
#include "widgets/paged_query_model.h"

#include "core/db.h"
#include "core/stream_query.h"

// A page size below 1 becomes 1: with 0 no page would be shorter than the page size, and the end
// would not be noticed.
PagedQueryModel::PagedQueryModel(DbConnection& db, const QString& select, const QStringList& keyColumns,
                                 const QVector<QPair<QString, QVariant>>& params, int pageSize, QObject* parent)
    : QAbstractTableModel(parent),
      db_(db),
      select_(select),
      keys_(keyColumns),
      params_(params),
      pageSize_(qMax(1, pageSize)) {}

void PagedQueryModel::setHeaders(const QStringList& headers) {
    headers_ = headers;
    if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

QString PagedQueryModel::pageSql() const {
    // The key's names stand for the select's columns; the page size is a
    // number of ours, the last key's values are bound.
    QString sql = "select * from (" + select_ + ") page_rows";
    if (!lastKey_.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < keys_.size(); ++i)
            marks << QString(":page_key%1").arg(i);
        // With keys a and b the second page asks for (a, b) > (:page_key0, :page_key1). Row values
        // compare from the left, so (2, 0) follows (1, 9).
        sql += keys_.size() == 1 ? QString(" where %1 > %2").arg(keys_[0], marks[0])
                                 : QString(" where (%1) > (%2)").arg(keys_.join(", "), marks.join(", "));
    }
    return sql + " order by " + keys_.join(", ") + " limit " + QString::number(pageSize_);
}

bool PagedQueryModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void PagedQueryModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_)
        return;
    // Gathered apart from rows_, so that an error halfway leaves the rows and lastKey_ as they
    // were.
    QVector<QVector<QString>> page;
    QVector<QVariant> last;
    try {
        StreamQuery q(db_);
        q.bounded();   // one page
        q.sql(pageSql());
        for (const auto& p : params_)
            q.bind(p.first, p.second);
        for (int i = 0; i < lastKey_.size(); ++i)
            q.bind(QString("page_key%1").arg(i), lastKey_[i]);
        q.open();
        if (columns_.isEmpty()) {
            // The column count changes from 0 here, which views must learn through a reset. The
            // reset is closed before the check for a missing key throws.
            beginResetModel();
            columns_ = q.columns();
            keyIndexes_.clear();
            for (const QString& k : keys_)
                keyIndexes_ << q.columnIndex(k);
            endResetModel();
            if (keyIndexes_.contains(-1))
                throw DbError("a key column is not in the select: " + keys_.join(", "));
        }
        while (q.next()) {
            QVector<QString> row(q.columnCount());
            for (int c = 0; c < row.size(); ++c)
                row[c] = q.text(c);
            page.append(std::move(row));
            // Overwritten row by row, so the last row's key remains, as values to bind rather than
            // as text.
            last.clear();
            for (int k : keyIndexes_)
                last << q.value(k);
        }
    } catch (const DbError& e) {
        atEnd_ = true;
        error_ = e.message();
        emit failed(error_);
        return;
    }
    // With 1000 rows and pages of 500 the second page is full, so only a third, empty one sets the
    // end.
    if (page.size() < pageSize_)
        atEnd_ = true;
    if (page.isEmpty())
        return;
    // Set before the insertion is announced, since a view may answer that by fetching again.
    lastKey_ = last;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size()) - 1);
    rows_ += page;
    endInsertRows();
}

int PagedQueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PagedQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PagedQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rows_.size())
        return {};
    return rows_[index.row()][index.column()];
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < headers_.size())
        return headers_[section];
    return section < columns_.size() ? QVariant(columns_[section]) : QVariant();
}
