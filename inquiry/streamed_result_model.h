// The rows of a search for the result grid: one ordered select read by the
// streamed read, the first page at once and the rest in chunks while the
// screen stays responsive.  Each row is kept as one compact UTF-8 record, so
// that a hundred thousand rows cost tens of megabytes, not hundreds.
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
#include <memory>

class DbConnection;
class StreamQuery;

class StreamedResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StreamedResultModel(DbConnection& db, QObject* parent = nullptr);
    ~StreamedResultModel() override;

    // Runs the select and reads its first `firstRows` rows.  Throws DbError.
    void open(const QString& sql, const QVector<QPair<QString, QVariant>>& params, int firstRows);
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
    DbConnection& db_;
    std::unique_ptr<StreamQuery> query_;
    QStringList columns_;
    QVector<QByteArray> rows_;
};
