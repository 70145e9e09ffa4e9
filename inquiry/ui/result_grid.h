// The search result grid of the inquiry screen (cdbgSearchName): the rows of
// the search read by the streamed read, the first page at once and the rest
// in chunks while the screen stays responsive, painted by the customer's state, extra sellers and
// workplace, numbered in the row header.
#pragma once

#include "inquiry/customer_search.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <optional>
#include <QStringList>

class DbConnection;
class StreamedResultModel;
class TCheckBoxGrid;

struct ResultRow {
    QString number, office, seller, name;
};

class ResultGrid : public QObject {
    Q_OBJECT
public:
    ResultGrid(DbConnection& db, TCheckBoxGrid* grid, QObject* parent = nullptr);

    struct Colours {
        QColor oldOffice, newOffice;     // the session's workplace colours
        QColor longTerm = Qt::red;       // pnOldCustom
        QColor extraSeller = QColor(192, 192, 192);   // pnAddAgent (silver)
    };
    void setColours(const Colours& c) { colours_ = c; }
    const Colours& colours() const { return colours_; }

    // Runs the search: the grid shows its first page at once.  False with
    // `error` set when the server refused the statement.
    bool run(const SearchStatement& statement, QString* error);
    void clear();

    bool hasRows() const;
    int rowCount() const;
    // The current row; nothing without one.
    std::optional<ResultRow> current() const;
    // Every customer number of the result in order (reads the rest).
    QStringList numbers();
    QString text(int row, const QString& column) const;
    StreamedResultModel* model() const { return model_; }
    // Reads the rest of the result now (before the screen runs another
    // statement on the connection).
    void finishFill();

    // While a search runs only the first 50 rows are painted in colour.
    void setSearching(bool on) { searching_ = on; }
    bool searching() const { return searching_; }

signals:
    void failed(const QString& message);

protected:
    // While the rest is read, input anywhere but in the grid first reads
    // the rest, so that whatever the input starts finds the connection free.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutColumns();
    DbConnection& db_;
    TCheckBoxGrid* grid_;
    StreamedResultModel* model_ = nullptr;
    Colours colours_;
    bool searching_ = false;
};
