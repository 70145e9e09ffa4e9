// A grid model that reads its rows a page at a time as the view scrolls, for
// lists that may hold very many rows (the inquiry screen, reports).
//
// The rows are those of a select in the order of its key columns (unique and
// never Null together, e.g. 고객번호, or 고객번호 and 회수).  Each page is its
// own statement that continues after the last key read, so that an index on
// the key serves it and the connection is free between pages; rows read
// stay in the model for the view.  A failure while reading a page adds none
// of that page's rows, stops the reading and is reported by `failed`.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DbConnection;

class PagedQueryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // `select` is a whole select without an order; its parameters by name.
    // Nothing is read until the view (or fetchMore) asks.
    PagedQueryModel(DbConnection& db, const QString& select, const QStringList& keyColumns,
                    const QVector<QPair<QString, QVariant>>& params = {}, int pageSize = 500,
                    QObject* parent = nullptr);

    // Headers shown instead of the column names (by position).
    void setHeaders(const QStringList& headers);
    QString errorString() const { return error_; }
    bool atEnd() const { return atEnd_; }
    // The text of a cell as Query::text gives it.
    QString text(int row, int column) const { return rows_[row][column]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    void failed(const QString& message);

private:
    QString pageSql() const;

    DbConnection& db_;
    QString select_;
    QStringList keys_;
    QVector<QPair<QString, QVariant>> params_;
    int pageSize_;
    QStringList columns_;
    QStringList headers_;
    QVector<int> keyIndexes_;
    QVector<QVector<QString>> rows_;
    QVector<QVariant> lastKey_;
    bool atEnd_ = false;
    QString error_;
};
