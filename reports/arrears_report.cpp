#include "reports/arrears_report.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/stream_query.h"
#include "core/won.h"

#include <QHash>

namespace {

QString shownNumber(const QString& plain) { return plain.left(3) + "-" + plain.mid(3, 4); }

QString shownResident(const QString& r) { return r.isEmpty() ? QString() : r.left(6) + "-" + r.mid(6, 7); }

// One copy of the kind text every new customer's row shows.
const QString& kindNew() {
    static const QString text = QStringLiteral("New");
    return text;
}

// DateCell for the dates the list reads: a stored date "yyyy-MM-dd" is taken
// apart by hand (the general date parser costs more than the rest of a row);
// anything else goes to DateCell as it is.
QVariant dateCell(const QString& text) {
    const QDate d = IsoDate(text);
    if (d.isValid())
        return d;
    return DateCell(text);
}

// The instalment condition of the per-customer aggregate and its values.
QString numberCondition(const ArrearsFilter& f, QVector<QPair<QString, QVariant>>* params) {
    const QString fs = f.fromPrefix.trimmed(), fl = f.fromSequence.trimmed();
    const QString ls = f.toPrefix.trimmed(), ll = f.toSequence.trimmed();
    if (fs.isEmpty() && fl.isEmpty() && ls.isEmpty() && ll.isEmpty())
        return {};
    if (fs == ls && fl == ll) {
        params->append({":nlike", LikeStartsWith(fs + fl)});
        return "h.고객번호 like :nlike escape '\\'";
    }
    QStringList parts;
    if (!fs.isEmpty()) {
        parts << "h.고객번호 >= :nlo";
        params->append({":nlo", fl.isEmpty() ? fs + "%" : fs + fl});
    }
    if (!ls.isEmpty()) {
        parts << "h.고객번호 <= :nhi";
        params->append({":nhi", ll.isEmpty() ? ls + "zzzz" : ls + ll});
    }
    return parts.join(" and ");
}

// While the list is read on SQLite, the page cache of the customer database
// is held to SQLite's usual size: the read passes once over the open lines
// of every customer, so the larger cache the ledger keeps for its batches
// only fills with pages that are not read again (and grows the desk by as
// much).  The size the connection had is put back afterwards.
class SmallPageCache {
public:
    explicit SmallPageCache(DbConnection& db) : db_(db) {
        if (db.isPostgres())
            return;
        Query q(db);
        q.sql("pragma custom.cache_size").open();
        if (q.first()) {
            bool ok = false;
            previous_ = q.value(0).toLongLong(&ok);
            if (ok && (previous_ < -2000 || previous_ > 500)) {
                db.execute("pragma custom.cache_size = -2000");
                restore_ = true;
            }
        }
    }
    ~SmallPageCache() {
        if (!restore_)
            return;
        try {
            // the engine's own figure, read above (a pragma takes no parameter)
            db_.execute("pragma custom.cache_size = " + QString::number(previous_));
        } catch (const DbError&) {
        }
    }
    SmallPageCache(const SmallPageCache&) = delete;
    SmallPageCache& operator=(const SmallPageCache&) = delete;

private:
    DbConnection& db_;
    qint64 previous_ = 0;
    bool restore_ = false;
};

// One shared copy of each text that many rows repeat (the people in charge,
// the workplaces): the list holds every row, and a copy per row would cost
// an allocation each.
class TextPool {
public:
    QString operator()(const QString& text) {
        if (text.isEmpty())
            return text;
        auto it = pool_.constFind(text);
        if (it != pool_.constEnd())
            return *it;
        pool_.insert(text, text);
        return text;
    }

private:
    QHash<QString, QString> pool_;
};

}  // namespace

QList<QVariant> ArrearsRow::values(int number) const {
    return {number,         QVariant(),         shownNumber(customerNo), name,
            shownResident(residentNo), address, WonCell(collected),      WonCell(balance),
            WonCell(monthly), dateCell(saleDate), dateCell(dueDate),     dateCell(paidDate),
            round,          overdueDays,        sellerName,              sellerCode,
            officeCode,     extraSellers,       canvasser,               kindNew(),
            mobile};
}

QStringList ArrearsRow::cells(int number) const {
    // Each cell as a one-row table of the list would show it.
    static const QList<ColumnSpec> columns = ArrearsColumns();
    const QList<QVariant> v = values(number);
    QStringList out;
    out.reserve(columns.size());
    for (int c = 0; c < columns.size(); ++c)
        out << CellText(v[c], columns[c].grouped);
    return out;
}

QList<ColumnSpec> ArrearsColumns() {
    const ColumnKind text = ColumnKind::Text, amount = ColumnKind::Amount, date = ColumnKind::Date;
    return {{"No", ColumnKind::Number, 35},
            {"선택", text, 50},
            {"고객번호", text, 55},
            {"성  명", text, 90, "성명"},
            {"주민번호", text, 90},
            {"주  소", text, 350, "주소"},
            {"수금액", amount, 70},
            {"잔  액", amount, 70, "잔액"},
            {"월약정액", amount, 70},
            {"판매일", date, 70},
            {"예정일", date, 70},
            {"납부일자", date, 70},
            {"납부회차", ColumnKind::Number, 60, QString(), true},
            {"연체일수", ColumnKind::Number, 60, QString(), true},
            {"담당명", text, 120},
            {"담당코드", text, 0},
            {"사업장코드", text, 0},
            {"추가담당", text, 100},
            {"섭외자", text, 70},
            {"구분", text, 0},
            {"휴대폰", text, 80}};
}

QStringList ArrearsTitles() { return RowTable(ArrearsColumns()).titles(); }

RowTable ArrearsTable(const QVector<ArrearsRow>& rows) {
    RowTable t(ArrearsColumns());
    for (int i = 0; i < rows.size(); ++i)
        t.appendRow(rows[i].values(i + 1));
    return t;
}

QVector<ArrearsRow> RunArrearsReport(DbConnection& db, const ArrearsFilter& f, const QDate& today,
                                     const std::function<void(int)>& progress) {
    QVector<ArrearsRow> rows;
    RunArrearsReport(db, f, today, [&](const ArrearsRow& r) {
        rows.append(r);
        if (progress)
            progress(int(rows.size()));
    });
    return rows;
}

int RunArrearsReport(DbConnection& db, const ArrearsFilter& f, const QDate& today,
                     const std::function<void(const ArrearsRow&)>& sink) {
    QVector<QPair<QString, QVariant>> params;
    QStringList lineConds;
    // Unpaid: the term of the partial index of unpaid lines (a line without
    // a paid mark is unpaid, as everywhere the ledger reads open lines).
    if (f.unpaidOnly)
        lineConds << "h.납부 is not true";
    const QString number = numberCondition(f, &params);
    if (!number.isEmpty())
        lineConds << number;

    QStringList where{"b.잔액 <> 0"};
    if (!f.officeCode.isEmpty()) {
        where << "b.사업장코드 = :office";
        params.append({":office", f.officeCode});
    }
    if (f.legalOnly) {
        where << "b.법처리 = :legal";
        params.append({":legal", true});
    }
    // Unpaid only: the overdue days are today minus the earliest due date,
    // so the day range is a range of that date.
    if (f.unpaidOnly) {
        where << "a.예정일 <= :duehi";
        params.append({":duehi", DateParam(today.addDays(-f.fromDays))});
        if (f.toDays >= f.fromDays) {
            where << "a.예정일 >= :duelo";
            params.append({":duelo", DateParam(today.addDays(-f.toDays))});
        }
    }
    const QString sql =
        "select b.고객번호, b.고객명, b.주민번호, b.주소1, b.수금액, b.잔액, b.월정액, b.판매일, a.예정일, "
        "a.납부일자, a.회수, c.담당명, c.담당코드, b.사업장코드, b.추가담당, b.섭외자코드, b.휴대폰, b.삐삐 "
        "from (select h.고객번호, min(h.회수) as 회수, min(h.예정일) as 예정일, min(h.납부일자) as 납부일자 "
        "from 고객할부 h" +
        (lineConds.isEmpty() ? QString() : " where " + lineConds.join(" and ")) +
        " group by h.고객번호) a join 고객 b on b.고객번호 = a.고객번호 "
        "join 담당 c on c.담당코드 = b.판매자코드 where " +
        where.join(" and ") + " order by b.고객번호";

    // The canvassers (a small master table) and the additional sellers of
    // every customer that may be listed, each in one statement.
    QHash<QString, QString> canvassers;
    {
        StreamQuery q(db);
        q.sql("select 섭외코드, 섭외자 from 섭외").open();
        while (q.next())
            canvassers.insert(q.text(0), q.text(1));
    }
    QHash<QString, QStringList> extras;
    {
        StreamQuery q(db);
        q.sql("select x.고객번호, d.담당명 from 추가담당 x join 고객 b on b.고객번호 = x.고객번호 "
              "and b.사업장코드 = x.사업장코드 join 담당 d on d.담당코드 = x.담당코드 "
              "where b.잔액 <> 0 and b.추가담당 in (:t1, :t2, :t3) order by x.고객번호, x.담당코드")
            .bind(":t1", "True")
            .bind(":t2", "true")
            .bind(":t3", "1")
            .open();
        while (q.next())
            extras[q.text(0)] << q.text(1);
    }

    const SmallPageCache cache(db);
    TextPool pool;
    int count = 0;
    StreamQuery q(db);
    q.sql(sql).bounded();
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.open();
    while (q.next()) {
        ArrearsRow r;
        r.dueDate = q.text(8);
        r.paidDate = q.text(9);
        const QDate due = TextDate(r.dueDate);
        if (f.unpaidOnly || r.paidDate.isEmpty())
            r.overdueDays = due.isValid() ? due.daysTo(today) : 0;
        else
            r.overdueDays = due.isValid() ? due.daysTo(TextDate(r.paidDate)) : 0;
        if (!f.unpaidOnly) {
            if (r.overdueDays < f.fromDays || (f.toDays >= f.fromDays && r.overdueDays > f.toDays))
                continue;
        }
        r.customerNo = q.text(0);
        r.name = q.text(1);
        r.residentNo = q.text(2);
        r.address = q.text(3);
        r.collected = q.number(4);
        r.balance = q.number(5);
        r.monthly = q.number(6);
        r.saleDate = q.text(7);
        r.round = q.number(10);
        r.sellerName = pool(q.text(11));
        r.sellerCode = pool(q.text(12));
        r.officeCode = pool(q.text(13));
        const QString flag = q.text(14);
        if (flag.compare("True", Qt::CaseInsensitive) == 0 || flag == "1")
            r.extraSellers = pool(extras.value(r.customerNo).join(", "));
        const QString canvasser = q.text(15);
        if (!canvasser.isEmpty())
            r.canvasser = canvassers.value(canvasser);
        r.mobile = q.text(16);
        if (r.mobile.isEmpty())
            r.mobile = q.text(17);
        ++count;
        sink(r);
    }
    return count;
}

QString PlainCustomerNo(const QString& shown) {
    const QString t = shown.trimmed();
    if (t.size() == 8 && t[3] == '-')
        return t.left(3) + t.mid(4);
    return t;
}

int MarkLongTermNonpayers(DbConnection& db, const QStringList& customerNumbers) {
    Transaction tx(db);
    Query q(db);
    int changed = 0;
    for (const QString& n : customerNumbers) {
        if (n.trimmed().isEmpty())
            continue;
        changed += q.sql("update 고객 set 통화결과 = :r, 행버전 = 행버전 + 1 where 고객번호 = :n")
                       .bind(":r", "5")
                       .bind(":n", PlainCustomerNo(n))
                       .exec();
    }
    tx.commit();
    return changed;
}

QVector<SmsRecord> BuildSmsRecords(const RowTable& list) {
    QVector<SmsRecord> out;
    out.reserve(list.rowCount());
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.text(r, "고객번호").isEmpty())
            continue;
        SmsRecord s;
        s.name = list.text(r, "성명");
        s.customerNo = list.text(r, "고객번호");
        s.mobile = list.text(r, "휴대폰");
        s.dueDate = list.text(r, "예정일");
        s.amount = list.text(r, "월약정액");
        s.officeCode = list.text(r, "사업장코드");
        out.append(s);
    }
    return out;
}

QStringList OwnCompanyLines(DbConnection& db, const QString& officeCode, int* chosen) {
    Query q(db);
    q.sql("select * from 자사").open();
    QStringList lines;
    static const int cols[] = {1, 2, 3, 8, 5, 6, 15, 16, 17, 18, 19, 11};
    for (q.first(); !q.eof(); q.next()) {
        QStringList f;
        for (int c : cols)
            f << (c - 1 < q.columnCount() ? q.text(c - 1) : QString());
        lines.prepend(f.join(" | "));
    }
    if (chosen) {
        *chosen = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (GetDelimitedField(lines[i], '|', 11) == officeCode) {
                *chosen = i;
                break;
            }
    }
    return lines;
}
