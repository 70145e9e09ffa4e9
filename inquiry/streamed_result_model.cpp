#include "inquiry/streamed_result_model.h"

#include "core/db.h"
#include "core/stream_query.h"

namespace {
constexpr char kSeparator = '\x1f';   // unit separator: never in the data we show
}

StreamedResultModel::StreamedResultModel(DbConnection& db, QObject* parent) : QAbstractTableModel(parent), db_(db) {}

StreamedResultModel::~StreamedResultModel() = default;

void StreamedResultModel::open(const QString& sql, const QVector<QPair<QString, QVariant>>& params, int firstRows) {
    auto q = std::make_unique<StreamQuery>(db_);
    q->sql(sql);
    for (const auto& [name, value] : params)
        q->bind(name, value);
    q->open();
    beginResetModel();
    columns_ = q->columns();
    rows_.clear();
    query_ = std::move(q);
    endResetModel();
    readMore(firstRows);
}

bool StreamedResultModel::readMore(int count) {
    if (!query_)
        return false;
    QVector<QByteArray> chunk;
    bool more = true;
    try {
        while (chunk.size() < count && (more = query_->next())) {
            QByteArray row;
            for (int c = 0; c < columns_.size(); ++c) {
                if (c)
                    row += kSeparator;
                row += query_->text(c).toUtf8();
            }
            chunk.append(std::move(row));
        }
    } catch (const DbError& e) {
        query_.reset();
        emit failed(e.message());
        more = false;
    }
    if (!more)
        query_.reset();
    if (!chunk.isEmpty()) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + chunk.size()) - 1);
        rows_ += chunk;
        endInsertRows();
    }
    return query_ != nullptr;
}

void StreamedResultModel::finish() {
    while (readMore(20000)) {
    }
}

QString StreamedResultModel::text(int row, int column) const {
    if (row < 0 || row >= rows_.size())
        return {};
    const QByteArray& r = rows_[row];
    int start = 0;
    for (int c = 0; c < column; ++c) {
        start = r.indexOf(kSeparator, start);
        if (start < 0)
            return {};
        ++start;
    }
    int end = r.indexOf(kSeparator, start);
    if (end < 0)
        end = r.size();
    return QString::fromUtf8(r.constData() + start, end - start);
}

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
