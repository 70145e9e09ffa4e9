// The pick lists of the customer entry screen: sellers and collectors from
// 담당, canvassers from 섭외, products from 품목.  Typed texts are bound
// parameters; their % and _ are escaped in LIKE patterns.
#pragma once

#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

struct PickRow {
    QString code, name, phone;
};

struct ProductRow {
    QString code, name, maker;
    qint64 price = 0;          // 금액
    qint64 lumpSum = 0;        // 일시금액
};

class PickLists {
public:
    explicit PickLists(DbConnection& db) : db_(db) {}

    // Agents whose name begins with the text (all when empty), by name.
    QVector<PickRow> agentsByName(const QString& text);
    // Agents by code: every agent, or only codes above "0004" (the
    // collection channels left out) for the seller cell.
    QVector<PickRow> agentsByCode(bool sellersOnly);
    // Canvassers whose name begins with the text (all when empty), by name.
    QVector<PickRow> canvassersByName(const QString& text);
    // Canvassers of one workplace, by name.
    QVector<PickRow> canvassersOfOffice(const QString& officeCode);
    // Products whose name begins with the text (all when empty), by name.
    QVector<ProductRow> productsByName(const QString& text);
    std::optional<ProductRow> product(const QString& code);
    // The name of an agent code; nothing when the code is not in 담당.
    std::optional<QString> agentName(const QString& code);

private:
    DbConnection& db_;
};
