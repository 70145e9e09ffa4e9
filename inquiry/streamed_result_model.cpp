/*
 * Reads a select row by row into packed text records and serves them to a Qt view. Both opens
 * start a walk, reset the model and call readMore, which appends rows in chunks. For a paged open,
 * readMore also changes over from the first-page statement to the walk of the rest, using the key
 * of the last row read. query_ is set while rows may remain; once it is null, readMore does
 * nothing and returns false.
 */
#include "inquiry/streamed_result_model.h"

#include "core/db.h"
#include "core/stream_query.h"

namespace {
constexpr char kSeparator = '\x1f';   // unit separator: never in the data we show
constexpr qsizetype kBlockSize = 1 << 20; // records are packed into blocks of 1 MiB
}

StreamedResultModel::StreamedResultModel(DbConnection& db, QObject* parent) : QAbstractTableModel(parent), db_(db) {}

StreamedResultModel::~StreamedResultModel() = default;

// The new query replaces query_ only after it has opened, so a throw leaves the member as it was.
// lastKey_ is empty for a first statement and then binds nothing; for the rest it fills the
// :after_key marks in key order.
void StreamedResultModel::startWalk(const QString& sql, bool bounded) {
    auto q = std::make_unique<StreamQuery>(db_);
    q->sql(sql).bounded(bounded);
    for (const auto& [name, value] : params_)
        q->bind(name, value);
    for (int i = 0; i < lastKey_.size(); ++i)
        q->bind(QString("after_key%1").arg(i), lastKey_[i]);
    q->open();
    query_ = std::move(q);
}

void StreamedResultModel::open(const QString& sql, const QVector<QPair<QString, QVariant>>& params, int firstRows) {
    restSelect_.clear();
    orderKeys_.clear();
    keyColumns_.clear();
    lastKey_.clear();
    params_ = params;
    // Runs before the model reset, so a select that throws leaves the rows shown so far in place.
    startWalk(sql, false);
    beginResetModel();
    columns_ = query_->columns();
    rows_.clear();
    blocks_.clear();
    endResetModel();
    readMore(firstRows);
}

void StreamedResultModel::open(const QString& select, const QStringList& orderKeys,
                               const QVector<QPair<QString, QVariant>>& params, int firstRows) {
    params_ = params;
    orderKeys_ = orderKeys;
    lastKey_.clear();
    firstRows_ = qMax(1, firstRows);
    readFromFirst_ = 0;
    const QString order = " order by " + orderKeys.join(", ");
    startWalk(select + order + " limit " + QString::number(firstRows_), true);
    QStringList marks;
    for (int i = 0; i < orderKeys.size(); ++i)
        marks << QString(":after_key%1").arg(i);
    // Keys a and b give "where (a, b) > (:after_key0, :after_key1)", compared as a row in the same
    // order as the sort. The select is wrapped so that the condition can name its result columns.
    restSelect_ = "select * from (" + select + ") rest_rows where (" + orderKeys.join(", ") + ") > (" +
                  marks.join(", ") + ")" + order;
    keyColumns_.clear();
    for (const QString& k : orderKeys)
        keyColumns_ << query_->columnIndex(k);
    // Without the value of every key the rest could not be continued. The query is dropped before
    // the throw so that filling() does not report a walk.
    if (keyColumns_.contains(-1)) {
        query_.reset();
        throw DbError("a key column is not in the select: " + orderKeys.join(", "));
    }
    beginResetModel();
    columns_ = query_->columns();
    rows_.clear();
    blocks_.clear();
    endResetModel();
    readMore(firstRows_);
}

// A record never spans two blocks, so text() can view it in one piece. A record larger than
// kBlockSize gets a block of its own size.
StreamedResultModel::RowRef StreamedResultModel::store(const QByteArray& record) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < record.size()) {
        QByteArray block;
        block.reserve(qMax(kBlockSize, record.size()));
        blocks_.push_back(std::move(block));
    }
    QByteArray& block = blocks_.back();
    const RowRef ref{uint32_t(blocks_.size() - 1), uint32_t(block.size()), uint32_t(record.size())};
    block.append(QByteArrayView(record));
    return ref;
}

bool StreamedResultModel::readMore(int count) {
    if (!query_)
        return false;
    std::vector<RowRef> chunk;
    QByteArray row;
    bool more = true;
    try {
        while (chunk.size() < count) {
            more = query_->next();
            // restSelect_ is set only while the first page is being read. With firstRows_ = 2 and
            // two rows read, the next call finds the end, sees 2 >= 2 and starts the rest; with
            // one row read the result is complete and no second statement runs.
            if (!more && !restSelect_.isEmpty()) {
                // The first page is read: a full one goes on after its last
                // row, in one walk.
                const bool full = readFromFirst_ >= firstRows_;
                const QString rest = restSelect_;
                restSelect_.clear();
                query_.reset();
                if (full) {
                    startWalk(rest, false);
                    more = query_->next();
                }
            }
            if (!more)
                break;
            // Any row of the first page may turn out to be its last, so the key is taken anew from
            // each.
            if (!restSelect_.isEmpty()) {
                ++readFromFirst_;
                lastKey_.clear();
                for (int k : keyColumns_)
                    lastKey_ << query_->value(k);
            }
            row.clear();
            for (int c = 0; c < columns_.size(); ++c) {
                if (c)
                    row += kSeparator;
                row += query_->text(c).toUtf8();
            }
            chunk.push_back(store(row));
        }
    } catch (const DbError& e) {
        // The rows gathered before the failure are still inserted below; clearing both members
        // keeps a later call from starting the rest.
        query_.reset();
        restSelect_.clear();
        emit failed(e.message());
        more = false;
    }
    if (!more)
        query_.reset();
    if (!chunk.empty()) {
        // One insert notice covers the whole chunk, and none is sent for an empty one, whose last
        // index would lie before its first.
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + chunk.size()) - 1);
        rows_.insert(rows_.end(), chunk.begin(), chunk.end());
        endInsertRows();
    }
    return query_ != nullptr;
}

void StreamedResultModel::finish() {
    while (readMore(20000)) {
    }
}

QString StreamedResultModel::text(int row, int column) const {
    if (row < 0 || size_t(row) >= rows_.size())
        return {};
    const RowRef& ref = rows_[size_t(row)];
    const QByteArrayView r(blocks_[ref.block].constData() + ref.offset, ref.length);
    qsizetype start = 0;
    // Skips one separator per column. In a record of "a", "" and "c", column 1 gives an empty
    // text, and so does column 3, which does not exist.
    for (int c = 0; c < column; ++c) {
        start = r.indexOf(kSeparator, start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = r.indexOf(kSeparator, start);
    if (end < 0)
        end = r.size();
    return QString::fromUtf8(r.data() + start, end - start);
}

// A valid parent is a cell, and cells of a table have no children.
int StreamedResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int StreamedResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant StreamedResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), index.column());
}

QVariant StreamedResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < columns_.size() ? QVariant(columns_[section]) : QVariant();
}
