/*
 * Builds and runs the customer search as one SQL statement with bound values, and looks up staff
 * by name or code order. BuildSearch turns the options into conditions for up to two selects, one
 * over the customers themselves and, when a seller is given, one over their extra sellers, and
 * joins them with union all. Conditions collects the where part of one select, while the values of
 * both go into the single list in SearchStatement. OpenSearch adds the order, binds that list by
 * name and opens the query.
 */
#include "inquiry/customer_search.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/prefix_range.h"

#include <functional>

namespace {

// Conditions joined by "and", their values bound as :s0, :s1, ...
class Conditions {
public:
    // The list belongs to the caller and must outlive this object. Both halves of a search write
    // to the same one, so their parameter names never clash.
    explicit Conditions(SqlParams& params) : params_(params) {}

    // The name comes from the list's size before the append: the first value is s0, the next s1.
    // It is stored without the colon, which only the SQL text carries.
    QString param(const QVariant& value) {
        const QString name = "s" + QString::number(params_.size());
        params_.append({name, value});
        return ":" + name;
    }
    void add(const QString& condition) { list_ << condition; }
    // "<column> <op> :sN"
    void compare(const QString& column, const QString& op, const QVariant& value) {
        add(column + " " + op + " " + param(value));
    }
    // The pattern is used as it is, so typed text in it has to go through escaped() first.
    void like(const QString& column, const QString& pattern) {
        add(column + " like " + param(pattern) + " escape '\\'");
    }
    QString likeText(const QString& column, const QString& pattern) {
        return column + " like " + param(pattern) + " escape '\\'";
    }
    QString where() const { return list_.isEmpty() ? QString() : " where " + list_.join(" and "); }

private:
    SqlParams& params_;
    QStringList list_;
};

// Puts a backslash before the like wildcards and before the backslash itself, so that they match
// literally: 5%_a becomes 5\%\_a.
QString escaped(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// The columns both halves share; `extra` the extra seller's code and name.
QString resultColumns(const QString& extraCode, const QString& extraName, int half) {
    auto filled = [](const QString& c) { return "coalesce(a." + c + ", '') <> ''"; };
    auto phone = [](int n) {
        const QString t = QString("coalesce(a.주소%1전화DD, '') || ')' || coalesce(a.주소%1전화, '')").arg(n);
        // With area code and number both empty the joined text is a lone bracket, which is turned
        // into an empty text.
        return QString("case when %1 = ')' then '' else %1 end").arg(t);
    };
    return "coalesce(a.고객명, '') as 고객성명, a.고객번호, a.통화결과 as 상태, a.접수일, p.품목명, a.총금액, "
           "a.반입액, a.수수료, a.수금액, a.할인액, a.잔액, d.담당명 as 판매자, a.직장명, "
           "case when " + filled("주소3") + " then " + phone(3) + " when " + filled("주소1") + " then " +
           phone(1) + " when " + filled("주소2") + " then " + phone(2) + " else '' end as 전화번호, "
           "case when " + filled("주소3") + " then a.주소3 when " + filled("주소1") + " then a.주소1 when " +
           filled("주소2") + " then a.주소2 else '' end as 주소, "
           "a.판매자코드, p.제조회사, a.수금일, a.추가담당, " + extraCode + " as 담당코드, " + extraName +
           " as 추가판매자, a.보류, a.개월, a.월정액, a.사업장코드, "
           "case when coalesce(a.휴대폰, '') <> '' then a.휴대폰 else coalesce(a.삐삐, '') end as 휴대폰, " +
           QString::number(half) + " as 순서";
}

void numberRange(Conditions& c, const SearchOptions& o) {
    const QString p1 = o.fromPrefix.trimmed(), s1 = o.fromSequence.trimmed();
    const QString p2 = o.toPrefix.trimmed(), s2 = o.toSequence.trimmed();
    if (p1.isEmpty() && s1.isEmpty() && p2.isEmpty() && s2.isEmpty())
        return;
    // Equal ends, such as 123 and 45 on both sides, ask for the numbers that begin with 12345.
    if (p1 == p2 && s1 == s2) {
        // "Begins with" as a range, so that the number's index serves it.
        const PrefixBounds b = PrefixBoundsOf(p1 + s1);
        c.compare("a.고객번호", ">=", b.low);
        if (b.bounded)
            c.compare("a.고객번호", "<", b.high);
        return;
    }
    // An end without a prefix stays open, whatever its sequence holds. From 123 to 125 without
    // sequences gives >= 123 and <= 125zzzz; the added letters are there to take in the numbers
    // that begin with 125.
    if (!p1.isEmpty())
        c.compare("a.고객번호", ">=", s1.isEmpty() ? p1 : p1 + s1);
    if (!p2.isEmpty())
        c.compare("a.고객번호", "<=", s2.isEmpty() ? p2 + "zzzz" : p2 + s2);
}

void residentRange(Conditions& c, const SearchOptions& o) {
    const QString f1 = o.fromResidentFront.trimmed(), b1 = o.fromResidentBack.trimmed();
    const QString f2 = o.toResidentFront.trimmed(), b2 = o.toResidentBack.trimmed();
    // A front half alone covers its whole span: the low end is filled up with 0000000, the high
    // end with 9999999. A back half without a front one is ignored.
    if (!f1.isEmpty())
        c.compare("a.주민번호", ">=", f1 + (b1.isEmpty() ? QString("0000000") : b1));
    if (!f2.isEmpty())
        c.compare("a.주민번호", "<=", f2 + (b2.isEmpty() ? QString("9999999") : b2));
}

void phone(Conditions& c, const SearchOptions& o) {
    const QString a = o.phone1.trimmed(), b = o.phone2.trimmed(), d = o.phone3.trimmed();
    if (a.isEmpty() && b.isEmpty() && d.isEmpty())
        return;
    // Collects five alternatives: two columns compared with the number in one piece, and three
    // address lines that keep the area code apart. With 02, 123 and 4567 the first two must equal
    // 02-123-4567, and a line must hold 02 and 123-4567. When parts are missing, like patterns
    // stand in for most of the equalities.
    QStringList alt;
    auto mobiles = [&](const QString& pattern, bool exact) {
        for (const char* col : {"a.휴대폰", "a.삐삐"})
            alt << (exact ? QString(col) + " = " + c.param(pattern) : c.likeText(col, pattern));
    };
    auto lines = [&](const std::function<QString(int)>& one) {
        for (int n = 1; n <= 3; ++n)
            alt << one(n);
    };
    auto dd = [](int n) { return QString("a.주소%1전화DD").arg(n); };
    auto tel = [](int n) { return QString("a.주소%1전화").arg(n); };
    if (!a.isEmpty() && !b.isEmpty() && !d.isEmpty()) {
        mobiles(a + "-" + b + "-" + d, true);
        // Each alternative binds its own parameters. The two param calls may run in either order,
        // which does no harm because every name travels with its value.
        lines([&](int n) { return "(" + dd(n) + " = " + c.param(a) + " and " + tel(n) + " = " + c.param(b + "-" + d) + ")"; });
    } else if (!a.isEmpty() && !b.isEmpty()) {
        mobiles(escaped(a + "-" + b) + "%", false);
        lines([&](int n) { return "(" + dd(n) + " = " + c.param(a) + " and " + c.likeText(tel(n), "%" + escaped(b) + "%") + ")"; });
    } else if (!a.isEmpty() && !d.isEmpty()) {
        mobiles(escaped(a) + "%" + escaped(d), false);
        lines([&](int n) { return "(" + dd(n) + " = " + c.param(a) + " and " + c.likeText(tel(n), "%" + escaped(d)) + ")"; });
    } else if (!b.isEmpty() && !d.isEmpty()) {
        mobiles("%" + escaped(b + "-" + d), false);
        lines([&](int n) { return tel(n) + " = " + c.param(b + "-" + d); });
    } else if (!a.isEmpty()) {
        mobiles(escaped(a) + "%", false);
        lines([&](int n) { return dd(n) + " = " + c.param(a); });
    } else if (!b.isEmpty()) {
        // The middle part may stand anywhere in a mobile number, but has to begin the number of an
        // address line, where the area code is not included.
        mobiles("%" + escaped(b) + "%", false);
        lines([&](int n) { return c.likeText(tel(n), escaped(b) + "%"); });
    } else {
        mobiles("%" + escaped(d), false);
        lines([&](int n) { return c.likeText(tel(n), "%" + escaped(d)); });
    }
    // The brackets keep the alternatives together, as and binds tighter than or in SQL.
    c.add("(" + alt.join(" or ") + ")");
}

// Left joins keep a customer whose product or seller has no row.
const QString kJoins = " from 고객 a left join 품목 p on p.품명코드 = a.품명코드 "
                       "left join 담당 d on d.담당코드 = a.판매자코드";

}  // namespace

// An empty result stands for no choice. A text like Name [0123] gives 0123, and one without both
// brackets comes back as it stands.
QString PickedCode(const QString& fieldText) {
    const QString t = fieldText.trimmed();
    if (t.isEmpty() || t == QStringLiteral("모두"))
        return {};
    if (t.contains('[') && t.contains(']'))
        return ExtractBetween('[', ']', t).trimmed();
    return fieldText;
}

const QStringList& SearchColumns() {
    static const QStringList columns = {
        "고객성명", "고객번호", "상태", "접수일", "품목명", "총금액", "반입액", "수수료", "수금액",
        "할인액", "잔액", "판매자", "직장명", "전화번호", "주소", "판매자코드", "제조회사", "수금일",
        "추가담당", "담당코드", "추가판매자", "보류", "개월", "월정액", "사업장코드", "휴대폰", "순서"};
    return columns;
}

// These are the sort columns that orderedSql writes out, so the two have to change together.
const QStringList& SearchStatement::OrderKeys() {
    static const QStringList keys = {"순서", "고객성명", "고객번호"};
    return keys;
}

QString SearchStatement::orderedSql() const { return select + " order by 순서, 고객성명, 고객번호"; }

SearchStatement BuildSearch(const SearchOptions& o) {
    SearchStatement st;
    const QString canvasser = PickedCode(o.canvasser);
    const QString collector = o.collectorCode.trimmed();

    // Main half.
    Conditions m(st.params);
    QStringList halves;
    QString extraHalf;
    const bool sellerGiven = !o.seller.trimmed().isEmpty();
    const QString seller = PickedCode(o.seller);
    // This half heeds only the name, canvasser, collector, receipt dates, state and customer
    // number besides the seller; the other options narrow the main half alone.
    if (sellerGiven) {
        Conditions x(st.params);
        // "Begins with" as a range, so that the name's index can serve it.
        const PrefixBounds b = PrefixBoundsOf(o.name.trimmed());
        if (!b.low.isEmpty())
            x.compare("a.고객명", ">=", b.low);
        if (b.bounded)
            x.compare("a.고객명", "<", b.high);
        if (!canvasser.isEmpty())
            x.compare("a.섭외자코드", "=", canvasser);
        if (!collector.isEmpty())
            x.compare("a.수금자코드", "=", collector);
        if (o.receiptDates) {
            x.compare("a.접수일", ">=", DateParam(o.receiptFrom));
            x.compare("a.접수일", "<=", DateParam(o.receiptTo));
        }
        if (o.state >= 0)
            x.compare("a.통화결과", "=", QString::number(o.state));
        numberRange(x, o);
        x.compare("x.담당코드", "=", seller);
        halves << "select " + resultColumns("x.담당코드", "xd.담당명", 0) + kJoins +
                      " join 추가담당 x on x.고객번호 = a.고객번호 join 담당 xd on xd.담당코드 = x.담당코드" +
                      x.where();
    }
    // Added even without a name: the pattern %% then lets through every name that is not null.
    m.like("a.고객명", "%" + escaped(o.name.trimmed()) + "%");
    if (!o.companyCode.trimmed().isEmpty())
        m.compare("a.사업장코드", "=", o.companyCode.trimmed());
    if (!seller.isEmpty())
        m.compare("a.판매자코드", "=", seller);
    if (!canvasser.isEmpty())
        m.compare("a.섭외자코드", "=", canvasser);
    if (!collector.isEmpty())
        m.compare("a.수금자코드", "=", collector);
    if (o.saleDates) {
        m.compare("a.판매일", ">=", DateParam(o.saleFrom));
        m.compare("a.판매일", "<=", DateParam(o.saleTo));
    }
    if (o.receiptDates) {
        m.compare("a.접수일", ">=", DateParam(o.receiptFrom));
        m.compare("a.접수일", "<=", DateParam(o.receiptTo));
    }
    // A negative value means that no state is picked; 0 is a real choice.
    if (o.state >= 0)
        m.compare("a.통화결과", "=", QString::number(o.state));
    if (o.work >= 0)
        m.compare("a.업무처리", "=", QString::number(o.work));
    numberRange(m, o);
    residentRange(m, o);
    if (!o.workplaceName.trimmed().isEmpty())
        m.like("a.직장명", "%" + escaped(o.workplaceName.trimmed()) + "%");
    phone(m, o);
    if (!o.payerNumber.trimmed().isEmpty())
        m.like("a.납부자번호", "%" + escaped(o.payerNumber.trimmed()) + "%");
    if (!o.registeredMail.trimmed().isEmpty())
        m.like("a.등기번호", "%" + escaped(o.registeredMail.trimmed()) + "%");
    // When both options are set, the first one wins.
    if (o.fullyPaidOnly)
        m.add("a.수금액 > 0 and a.잔액 = 0 and a.반입일 is null");
    else if (o.notFullyPaidOnly)
        m.add("a.잔액 <> 0");
    // Both halves give the extra-seller columns as text.
    halves << "select " + resultColumns("cast('' as text)", "cast('' as text)", 1) + kJoins + m.where();
    // Duplicates survive union all, so a customer with the same main and extra seller can come
    // twice, told apart by 순서: 0 for the extra half, 1 for the main one. The outer select lets the
    // order name the result columns.
    st.select = "select * from (" + halves.join(" union all ") + ") r";
    return st;
}

void OpenSearch(Query& q, const SearchOptions& options) {
    const SearchStatement st = BuildSearch(options);
    q.sql(st.orderedSql());
    for (const auto& [name, value] : st.params)
        q.bind(name, value);
    q.open();
}

QVector<StaffEntry> LoadCollectors(DbConnection& db) {
    Query q(db);
    q.sql("select 담당코드, 담당명 from 담당 order by 담당코드").open();
    QVector<StaffEntry> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.text("담당코드"), q.text("담당명")});
    return out;
}

QVector<StaffEntry> FindSellers(DbConnection& db, const QString& typed) {
    Query q(db);
    q.sql("select 담당코드, 담당명 from 담당 where 담당코드 > '0010' and 담당명 like :t escape '\\' order by 담당명")
        .bind("t", LikeContains(typed.trimmed()))
        .open();
    QVector<StaffEntry> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.text("담당코드"), q.text("담당명")});
    return out;
}

QVector<StaffEntry> FindCanvassers(DbConnection& db, const QString& typed) {
    Query q(db);
    q.sql("select 섭외코드, 섭외자 from 섭외 where 섭외자 like :t escape '\\' order by 섭외자")
        .bind("t", LikeContains(typed.trimmed()))
        .open();
    QVector<StaffEntry> out;
    // The query lets blank names through, so they are dropped here.
    for (q.first(); !q.eof(); q.next())
        if (!q.text("섭외자").trimmed().isEmpty())
            out.append({q.text("섭외코드"), q.text("섭외자")});
    return out;
}
