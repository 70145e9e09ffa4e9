// The rows of a search for the result grid: one ordered select read by the
// streamed read, the first page at once and the rest in chunks while the
// screen stays responsive.  Each row is kept as one compact UTF-8 record,
// its texts joined by a separator, packed one after the other in large
// blocks (no allocation of its own per row, no spare room behind it), so that
// a hundred thousand rows cost about their texts' size, not hundreds of
// megabytes.
//
// While rows remain the connection may be busy with the walk (PostgreSQL):
// finish() reads the rest before the screen runs another statement.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <memory>
#include <vector>

class DbConnection;
class StreamQuery;

class StreamedResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StreamedResultModel(DbConnection& db, QObject* parent = nullptr);
    ~StreamedResultModel() override;

    // Runs the select and reads its first `firstRows` rows.  Throws DbError.
    void open(const QString& sql, const QVector<QPair<QString, QVariant>>& params, int firstRows);
    // The same for a select without an order whose rows are ordered by
    // `orderKeys` (columns of it, unique together and never Null): the first
    // rows come from a statement of their own (LIMIT), so that they show
    // without the whole result being sorted; the rest is one walk that
    // continues after the last of them (keyset).  Throws DbError.
    void open(const QString& select, const QStringList& orderKeys, const QVector<QPair<QString, QVariant>>& params,
              int firstRows);
    // Reads up to `count` more rows; false once the walk has ended.  A
    // failure mid-walk ends it and is reported by `failed`.
    bool readMore(int count);
    void finish();
    bool filling() const { return query_ != nullptr; }

    const QStringList& columns() const { return columns_; }
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void failed(const QString& message);

private:
    void startWalk(const QString& sql, bool bounded);

    DbConnection& db_;
    std::unique_ptr<StreamQuery> query_;
    // A paged open: the walk after the first page, started when the first
    // page's rows are read (an empty select: no such walk).
    QString restSelect_;
    QStringList orderKeys_;
    QVector<QPair<QString, QVariant>> params_;
    QVector<int> keyColumns_;
    QVector<QVariant> lastKey_;
    int firstRows_ = 0;
    int readFromFirst_ = 0;
    QStringList columns_;
    // Where a row's record stands: block, offset in it, length.
    struct RowRef {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };
    // Appends a record to the last block, or to a new one when it does not fit.
    RowRef store(const QByteArray& record);
    std::vector<QByteArray> blocks_;
    std::vector<RowRef> rows_;
};
