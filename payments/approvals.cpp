/*
 * Reads card and cash receipt payments of a period from 카드, totals them, exports them to a
 * workbook and prints their receipts. A row from LoadApprovals goes through ReceiptFromRow into a
 * ReceiptData, whose header the caller fills, for instance from LoadReceiptHeader; BuildReceipt
 * turns that into printer bytes and ReceiptPrinter sends them. ReceiptPrinter::open must come
 * before print, because it stores the settings and decides between the serial port and the file
 * target. Failures come back as a false result with a message for the user.
 */
#include "payments/approvals.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "core/won.h"
#include "payments/pos_util.h"
#include "payments/van_library.h"
#include "workbook/xlsx_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace payments {

// ------------------------------------------------------------ period

void ApplyPeriodPreset(PeriodPreset p, const QDate& today, QDate* from, QDate* to) {
    // The first three presets set both ends from today. The others leave *to alone and count back
    // from it, so *to must already hold a valid date.
    switch (p) {
    case PeriodPreset::Today: *from = *to = today; break;
    case PeriodPreset::ThisMonth: *from = QDate(today.year(), today.month(), 1), *to = today; break;
    case PeriodPreset::PreviousMonth: {
        // addMonths keeps the day within the shorter month, so 31 March gives the last day of
        // February, and January goes back to December of the year before.
        const QDate m = today.addMonths(-1);
        *from = QDate(m.year(), m.month(), 1);
        *to = QDate(m.year(), m.month(), m.daysInMonth());
        break;
    }
    // Both ends belong to the period, so a *to of 20 June gives 13 June and covers eight days.
    case PeriodPreset::Week: *from = to->addDays(-7); break;
    case PeriodPreset::Month: *from = to->addMonths(-1); break;
    case PeriodPreset::ThreeMonths: *from = to->addMonths(-3); break;
    case PeriodPreset::SixMonths: *from = to->addMonths(-6); break;
    case PeriodPreset::Year: *from = to->addMonths(-12); break;
    }
}

// 승인일시 is compared as text: eight date digits and seven more. 20 June 2025 runs from
// 202506200000000 to 202506209999999, so the whole last day is included.
QString PeriodLow(const QDate& from) { return from.toString("yyyyMMdd") + "0000000"; }
QString PeriodHigh(const QDate& to) { return to.toString("yyyyMMdd") + "9999999"; }

// Returns names, not codes, because LoadApprovals compares its consultant filter with the name
// column.
QStringList ActiveConsultants(DbConnection& db) {
    Query q(db);
    q.sql("select 상담자 from 상담 where 퇴사 = :f order by 상담자").bind("f", false).open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.text(0);
    return out;
}

QStringList OwnWorkplaceCodes(DbConnection& db) {
    Query q(db);
    q.sql("select 사업장코드 from 자사 where 사업장코드 <> :e order by 사업장코드").bind("e", QString("")).open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.text(0);
    return out;
}

// ------------------------------------------------------------ totals and list

ApprovalTotals LoadApprovalTotals(DbConnection& db, const QDate& from, const QDate& to) {
    // Each count and sum is a conditional aggregate, so one pass over the period yields all eight
    // figures.
    auto count = [](const char* pay, const char* kind) {
        return QString("sum(case when 결제구분 = '%1' and 승인구분 = '%2' then 1 else 0 end)").arg(pay, kind);
    };
    // A sum without matching rows is null in SQL, hence the coalesce to 0. Cancellations are
    // summed by absolute value, so -5000 and 5000 both add 5000; approvals keep their stored sign.
    auto sum = [](const char* pay, const char* kind, bool absolute) {
        return QString("cast(coalesce(sum(case when 결제구분 = '%1' and 승인구분 = '%2' then %3 end), 0) as bigint)")
            .arg(pay, kind, absolute ? "abs(금액)" : "금액");
    };
    Query q(db);
    q.sql("select " + count("CARD", "SI") + ", " + count("CARD", "CS") + ", " + sum("CARD", "SI", false) + ", " +
          sum("CARD", "CS", true) + ", " + count("CASH", "SI") + ", " + count("CASH", "CS") + ", " +
          sum("CASH", "SI", false) + ", " + sum("CASH", "CS", true) +
          " from 카드 where 승인일시 >= :lo and 승인일시 <= :hi")
        .bind("lo", PeriodLow(from))
        .bind("hi", PeriodHigh(to))
        .open();
    ApprovalTotals t;
    if (!q.first())
        return t;
    // The pointers follow the order of the select list; a column moved there must move here too,
    // or figures land in the wrong field.
    qint64* out[] = {&t.cardApprovals, &t.cardCancels, &t.cardApprovedAmount, &t.cardCancelledAmount,
                     &t.cashApprovals, &t.cashCancels, &t.cashApprovedAmount, &t.cashCancelledAmount};
    for (int i = 0; i < 8; ++i)
        *out[i] = q.number(i);
    return t;
}

namespace {

// One half of the union. pay also ends the parameter names, giving :loCARD and :loCASH, so each
// half has its own bindings. The left joins keep a payment whose consultant or customer row is
// gone; they count on 상담코드 and 고객번호 being unique, as a second match would repeat the payment.
QString part(const char* kind, const char* pay, bool card, bool workplace) {
    return QString("select '%1' as GRGB, case when k.승인구분 = 'SI' then '승인' else '취소' end as GB, "
                   "s.상담자 as SWNAME, k.승인일시 as SIDATE, k.금액 as AMT, %2 as OFFICE, k.카드번호 as CARDNO, "
                   "k.승인번호 as SINO, k.매입사 as MISA, k.할부 as HALBU, k.거래구분 as TRADE, "
                   "k.사업장코드 as WORKPLACE, k.고객번호 as CUSTNO, c.고객명 as CUSTNAME, c.판매일 as SALEDATE, "
                   "k.공급가 as SUPPLY, k.세액 as TAX "
                   "from 카드 k left join 상담 s on s.상담코드 = k.상담코드 "
                   "left join 고객 c on c.고객번호 = k.고객번호 "
                   "where k.결제구분 = '%3' and k.승인일시 >= :lo%3 and k.승인일시 <= :hi%3%4")
        .arg(kind, card ? "k.카드사" : "''", pay, workplace ? QString(" and k.사업장코드 = :w%1").arg(pay) : QString());
}

}  // namespace

QVector<ApprovalRow> LoadApprovals(DbConnection& db, const ApprovalFilter& f) {
    const bool workplace = !f.workplace.isEmpty();
    QString sql = "select * from (" + part("신용카드", "CARD", true, workplace) + " union all " +
                  part("현금영수증", "CASH", false, workplace) + ") u";
    // Indexed by the filter's detail, 1 to 4; the blank first entry only keeps the positions
    // aligned. Detail 3, for example, selects approved cash receipts.
    static const char* const pairs[][2] = {
        {"", ""}, {"신용카드", "승인"}, {"신용카드", "취소"}, {"현금영수증", "승인"}, {"현금영수증", "취소"}};
    // Consultant and detail count only when filtered is set, while period and workplace apply in
    // either case. A detail outside 1 to 4 adds no condition.
    const bool byConsultant = f.filtered && !f.consultant.isEmpty();
    const bool byDetail = f.filtered && f.detail >= 1 && f.detail <= 4;
    QStringList where;
    if (byConsultant)
        where << "SWNAME = :sw";
    if (byDetail)
        where << "GRGB = :gr and GB = :gb";
    if (!where.isEmpty())
        sql += " where " + where.join(" and ");
    // Without the filter there is no order by, so the rows come in whatever order the database
    // returns them.
    if (f.filtered)
        sql += " order by SIDATE";
    Query q(db);
    q.sql(sql);
    // The names must match those built in part(), and each optional value is bound under the same
    // condition that put its placeholder into the SQL.
    for (const char* pay : {"CARD", "CASH"}) {
        q.bind(QString("lo") + pay, PeriodLow(f.from)).bind(QString("hi") + pay, PeriodHigh(f.to));
        if (workplace)
            q.bind(QString("w") + pay, f.workplace);
    }
    if (byConsultant)
        q.bind("sw", f.consultant);
    if (byDetail)
        q.bind("gr", QString::fromUtf8(pairs[f.detail][0])).bind("gb", QString::fromUtf8(pairs[f.detail][1]));
    q.open();
    QVector<ApprovalRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        ApprovalRow r;
        r.kind = q.text("GRGB");
        r.approval = q.text("GB");
        r.consultant = q.text("SWNAME");
        // The date comes from the left and the time from the last seven digits: 202506201000305
        // becomes 2025-06-20 and 10:00:30, with the final digit dropped.
        const QString at = q.text("SIDATE");
        r.date = at.left(4) + "-" + at.mid(4, 2) + "-" + at.mid(6, 2);
        const QString tm = at.right(7);
        r.time = tm.left(2) + ":" + tm.mid(2, 2) + ":" + tm.mid(4, 2);
        // The sign is dropped and the column tells the direction: a cancellation stored as -5000
        // becomes 5000 in cancelledAmount. ReceiptFromRow puts the minus back.
        const qint64 amount = q.number("AMT");
        (r.isApproval() ? r.approvedAmount : r.cancelledAmount) = qAbs(amount);
        r.cardCompany = q.text("OFFICE");
        r.cardNumber = q.text("CARDNO");
        r.cardNumberNull = q.isNull("CARDNO");
        r.approvalNumber = q.text("SINO");
        r.acquirer = q.text("MISA");
        // Blank or non-numeric text gives 0, which the card slip prints as 일시불.
        r.instalment = q.text("HALBU").trimmed().toInt();
        r.tradeKind = q.text("TRADE");
        r.workplace = q.text("WORKPLACE");
        r.customerNo = q.text("CUSTNO");
        r.customerName = q.text("CUSTNAME");
        r.saleDate = q.text("SALEDATE");
        r.supply = q.number("SUPPLY");
        r.tax = q.number("TAX");
        rows << r;
    }
    return rows;
}

bool ExportApprovals(const QString& fileName, const QVector<ApprovalRow>& rows, QString* error) {
    XlsxWriter w(fileName);
    if (!w.addSheet(QStringLiteral("승인내역"))) {
        if (error)
            *error = w.error();
        return false;
    }
    w.appendRow({"사업장코드", "거래구분", "구분", "사원명", "승인일자", "승인시간", "승인금액", "취소금액", "고객명",
                 "고객번호", "판매일", "공급가", "세액", "승인번호", "카드사명", "카드번호"},
                true);
    // One flag per column, in the order of the headings above and the values below; all three
    // lists must change together. Only the amounts, supply and tax are numeric. Codes and card
    // numbers stay text, so a code such as 0002 keeps its zeros.
    const QVector<bool> numeric = {false, false, false, false, false, false, true, true,
                                   false, false, false, true,  true,  false, false, false};
    for (const ApprovalRow& r : rows)
        w.appendRow({r.workplace, r.kind, r.approval, r.consultant, r.date, r.time, QString::number(r.approvedAmount),
                     QString::number(r.cancelledAmount), r.customerName, r.customerNo, r.saleDate,
                     QString::number(r.supply), QString::number(r.tax), r.approvalNumber, r.cardCompany,
                     r.cardNumber},
                    numeric);
    w.freezeRows(1);
    // Writing can still fail here, so success is reported only after the close.
    if (!w.close()) {
        if (error)
            *error = w.error();
        return false;
    }
    return true;
}

// ------------------------------------------------------------ receipts

QByteArray ExpandHexEscapes(const QByteArray& fixed) {
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    QByteArray out;
    for (qsizetype i = 0; i < fixed.size(); ++i) {
        // A '#' with one or two hex digits becomes one byte, and a '#' without any stays as it is.
        // Two digits are taken whenever possible: #1Ba1 is byte 0x1B followed by the text a1, but
        // #2d is the single byte 0x2D.
        const int h1 = i + 1 < fixed.size() ? hex(fixed[i + 1]) : -1;
        if (fixed[i] != '#' || h1 < 0) {
            out += fixed[i];
            continue;
        }
        const int h2 = i + 2 < fixed.size() ? hex(fixed[i + 2]) : -1;
        if (h2 >= 0) {
            out += char(h1 * 16 + h2);
            // Skips the digits only; the loop's own increment passes the '#'.
            i += 2;
        } else {
            out += char(h1);
            i += 1;
        }
    }
    return out;
}

// An unknown workplace gives a header with empty fields, not an error.
ReceiptHeader LoadReceiptHeader(DbConnection& db, const QString& workplace) {
    Query q(db);
    q.sql("select 업체명, 대표자, 주소, 사업자번호, 전화 from 자사 where 사업장코드 = :w").bind("w", workplace).open();
    ReceiptHeader h;
    if (q.first()) {
        h.name = q.text(0);
        h.boss = q.text(1);
        h.address = q.text(2);
        h.businessNumber = q.text(3);
        h.phone = q.text(4);
    }
    return h;
}

ReceiptData ReceiptFromRow(const ApprovalRow& row) {
    ReceiptData r;
    r.isCard = row.isCard();
    r.isApproval = row.isApproval();
    if (r.isApproval) {
        r.amount = row.approvedAmount;
        r.supply = row.supply;
        r.tax = row.tax;
    } else {
        // A cancellation prints negative throughout. The row's cancelledAmount is already
        // positive; supply and tax may have been stored with either sign, so abs comes first.
        r.amount = -row.cancelledAmount;
        r.supply = -qAbs(row.supply);
        r.tax = -qAbs(row.tax);
    }
    // Keeps the text before the first bracket, so "ABC(DEF)" prints as "ABC".
    r.cardCompany = row.cardCompany.section('(', 0, 0);
    r.instalment = row.instalment;
    // Gives "2025.06.20 10:00:30". BuildReceipt cuts this text by fixed positions, so its layout
    // must not change.
    r.dateTime = QString(row.date).replace('-', '.') + " " + row.time;
    r.cardNumber = row.cardNumber;
    r.approvalNumber = row.approvalNumber;
    r.tradeKind = row.tradeKind;
    return r;
}

namespace {

// The control strings of the receipt, written once with "#hh" escapes.
const QByteArray P2 = ExpandHexEscapes("#1Ba1");    // centre
const QByteArray P3 = ExpandHexEscapes("#1Ba0");    // left
// The trailing space is the command's argument byte, 0x20, and must not be trimmed away.
const QByteArray P5 = ExpandHexEscapes("#1B! ");    // double width
const QByteArray P6 = ExpandHexEscapes("#1B!#10");  // double height
// ESC ! replaces the whole print mode, so P7 also ends the double width or height begun by P5 or
// P6.
const QByteArray P7 = ExpandHexEscapes("#1B!#02");  // print mode 0x02
const QByteArray LF = "\n";

QByteArray cp(const QString& s) { return ToCodePage(s); }
// The width counts bytes in the printer's code page, not characters, hence the conversion before
// the padding. Longer text is kept whole and pushes the rest of the line to the right.
QByteArray padRight(const QString& s, int n) {
    QByteArray b = cp(s);
    return b.size() >= n ? b : b + QByteArray(n - b.size(), ' ');
}
QByteArray padLeft(const QByteArray& b, int n) { return b.size() >= n ? b : QByteArray(n - b.size(), ' ') + b; }
// The display format " ,0;- ,0".
QByteArray shown(qint64 v) { return v < 0 ? "- " + Won(-v).text().toLatin1() : " " + Won(v).text().toLatin1(); }

QByteArray cardSlip(const ReceiptData& r, bool merchant) {
    const QByteArray T = shown(r.amount), S = shown(r.supply), X = shown(r.tax);
    QByteArray b = P6 + P2 + cp(merchant ? "신용카드전표(가맹점용)" : "신용카드전표(고객용)") + LF + LF;
    b += P7 + P3;
    b += cp("[카드사명]") + padRight(r.cardCompany, 24) + cp(r.isApproval ? "신용승인" : "신용취소");
    b += cp("[카드번호]") + padRight(r.cardNumber, 24) +
         (r.instalment < 1 ? cp("일시불") : QByteArray::number(r.instalment) + cp("개월")) + LF;
    b += cp("[승인금액] ") + P5 + T.trimmed() + P7 + cp("원") + LF;
    b += cp("[공급가액]") + padLeft(S, 10) + P7 + cp("원") + cp("[부가세]") + padLeft(X, 10) + P7 + cp("원") + LF;
    b += cp("[승인일시]") + cp(r.dateTime) + LF;
    b += P6 + cp("[승인번호]") + cp(r.approvalNumber) + LF;
    b += P7 + P2 + QByteArray(37, ' ') + LF;
    return b;
}

QByteArray cashSlip(const ReceiptData& r) {
    QByteArray b = P6;
    const QString what = r.isApproval ? "승인" : "취소";
    // Only GI and JC have a title line; another trade kind prints none, and the 거래구분 line below
    // then reads 개인소득공제.
    if (r.tradeKind == "GI")
        b += P2 + cp("현금영수증 " + what + "(소득공제) 전표") + LF + LF;
    else if (r.tradeKind == "JC")
        b += P2 + cp("현금영수증 " + what + "(지출증빙) 전표") + LF + LF;
    b += P7 + P3;
    b += cp("      식별번호 : ") + cp(r.cardNumber) + LF;
    b += cp("      거래구분 : ") + cp(r.tradeKind == "JC" ? "사업자지출증빙" : "개인소득공제") + LF;
    b += cp("      승인일시 : ") + cp(r.dateTime) + LF;
    b += cp("      승인번호 : ") + cp(r.approvalNumber) + LF;
    b += cp("      승인금액 : ") + P5 + shown(r.amount).trimmed() + P7 + cp("원") + LF;
    b += P2 + QByteArray(37, ' ') + LF;
    return b;
}

}  // namespace

// Builds the general receipt first, then appends the slip for the payment kind. copy matters only
// for cards: 1 gives the merchant's slip and any other value the customer's.
QByteArray BuildReceipt(const ReceiptData& r, int copy) {
    const QByteArray T = shown(r.amount), S = shown(r.supply), X = shown(r.tax);
    const ReceiptHeader& h = r.header;
    const QByteArray blanks19(19, ' ');
    const QByteArray dashes = QByteArray(18, ' ') + QByteArray(24, '-') + LF;
    QByteArray b = P5 + P2 + cp(r.isApproval ? "* 영 수 증 *" : "*영수증(취소)*") + LF;
    b += P7 + P2 + QByteArray(24, '=') + LF + LF;
    if (!r.isApproval)
        b += P5 + P2 + cp("(반품전표)") + LF;
    b += P7 + P3;
    b += padRight(h.name, 36) + cp(h.boss) + LF;
    b += cp((h.address + " " + h.addressLine2).trimmed()) + LF;
    b += cp(h.businessNumber) + cp("            전화:") + cp(h.phone) + LF;
    const QString& d = r.dateTime;
    // Positions 0, 5, 8 and 11 pick year, month, day and time, so "2025.06.20 10:00:30" prints as
    // 2025-06-20[10:00:30].
    b += cp("일자:" + d.mid(0, 4) + "-" + d.mid(5, 2) + "-" + d.mid(8, 2) + "[" + d.mid(11, 8) + "]") + LF;
    b += QByteArray(42, '=') + LF;
    // Double height leaves the character width alone, so this total, padded to 13 like the figures
    // below, still ends in their column.
    b += blanks19 + P6 + cp("합계금액 :") + padLeft(T, 13) + P7 + LF;
    b += dashes;
    b += cp("                   공 급 가 :") + padLeft(S, 13) + LF;
    b += cp("                   부 가 세 :") + padLeft(X, 13) + LF;
    if (r.tax == 0)
        b += cp("                   * 면세상품임") + LF;
    b += dashes;
    b += cp("                   받을금액 :") + padLeft(T, 13) + LF;
    b += cp("                   받은금액 :") + padLeft(T, 13) + LF;
    b += cp(r.isCard ? "                   신용카드 :" : "                   현    금 :") + padLeft(T, 13) + LF;
    b += QByteArray(42, '=') + LF;
    if (r.isCard)
        b += cardSlip(r, copy == 1);
    else
        b += cashSlip(r);
    return b;
}

ReceiptPrinterSettings ReceiptPrinterSettings::Read() {
    auto v = [](const char* key) {
        // The text "Null" in the file counts as not set.
        const QString s = ReadPosIniValue("Environment.ini", "SYSSETUP", key);
        return s == "Null" ? QString() : s;
    };
    ReceiptPrinterSettings s;
    s.serial = v("PrtSerial") == "Y";
    s.serialPort = v("PrtSerialPort");
    bool ok = false;
    const int baud = v("PrtBaud").toInt(&ok);
    // A missing, unreadable or non-positive speed falls back to 9600; the timeout below falls back
    // to 10 seconds in the same way.
    s.baud = ok && baud > 0 ? baud : 9600;
    s.target = v("YSJPrtPort");
    const int t = v("PrtTimeout").toInt(&ok);
    s.timeoutSeconds = ok && t > 0 ? t : 10;
    return s;
}

ReceiptPrinter::ReceiptPrinter() = default;
ReceiptPrinter::~ReceiptPrinter() {
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {
// A speed not listed here, such as 14400, runs at 9600.
speed_t speedOf(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}
}  // namespace

bool ReceiptPrinter::open(const ReceiptPrinterSettings& s, QString* message, QString* caption) {
    // Kept for print and writeSerial. Without a serial printer nothing is opened here, so an
    // unusable file target shows only at the first print.
    s_ = s;
    if (!s.serial)
        return true;
    if (s.serialPort.isEmpty()) {
        *message = QStringLiteral("영수증프린터의 포트가 설정되지 않았습니다\r\n시스템>환경설정>주변기기로 가서 [프린터]에서 "
                                  "설정해 주세요");
        *caption = QStringLiteral("영수증프린터 설정 에러");
        return false;
    }
    QString device = s.serialPort;
    if (!device.startsWith('/')) {
        bool ok = false;
        // Port names count from 1 and devices from 0, so COM3 becomes /dev/ttyS2. A name without a
        // usable number leaves the device empty and ends in the error below; a path starting with
        // '/' is used unchanged.
        const int n = device.mid(3).toInt(&ok);
        device = ok && n > 0 ? QString("/dev/ttyS%1").arg(n - 1) : QString();
    }
    // O_NOCTTY keeps the port from becoming the controlling terminal. O_NONBLOCK stops the open
    // from waiting for a carrier and lets writeSerial limit its waiting with poll.
    fd_ = device.isEmpty() ? -1 : ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        *message = QStringLiteral("영수증프린터의 포트를 열 수 없습니다\r\n바탕화면의 컴퓨터>관리>장치관리자>포트에서 ") +
                   s.serialPort + QStringLiteral("가 사용 가능한지 확인하십시오") + "\r\n" +
                   QStringLiteral("또한 포트가 사용 중인지 확인하십시오");
        *caption = QStringLiteral("영수증프린터 에러");
        return false;
    }
    termios tio{};
    if (tcgetattr(fd_, &tio) == 0) {
        // Raw mode keeps the terminal layer from altering the control bytes. The size bits are
        // cleared before CS8 is set, which gives eight data bits, no parity and one stop bit.
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
        tio.c_cflag |= CS8;
        cfsetispeed(&tio, speedOf(s.baud));
        cfsetospeed(&tio, speedOf(s.baud));
        tcsetattr(fd_, TCSANOW, &tio);
    }
    return true;
}

bool ReceiptPrinter::writeSerial(const QByteArray& bytes, QString* error) {
    QElapsedTimer clock;
    clock.start();
    // The limit covers the whole copy, not each piece written, so a printer that accepts bytes too
    // slowly also runs into it.
    const qint64 limit = qint64(s_.timeoutSeconds) * 1000;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 left = limit - clock.elapsed();
        pollfd p{fd_, POLLOUT, 0};
        // A negative timeout would make poll wait without end, so once the time is used up it is
        // skipped and treated as a timeout.
        const int r = left > 0 ? ::poll(&p, 1, int(left)) : 0;
        // A signal is no failure; the remaining time is worked out again on the next turn, so
        // interruptions do not extend the limit.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            *error = QStringLiteral("영수증프린터가 %1초 동안 응답하지 않아 출력을 멈췄습니다.\n프린터의 전원과 연결을 "
                                    "확인하십시오.")
                         .arg(s_.timeoutSeconds);
            return false;
        }
        const ssize_t w = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (w < 0) {
            *error = QStringLiteral("영수증프린터에 쓸 수 없습니다: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // write may take only part of the bytes; the next turn continues after them.
        done += w;
    }
    return true;
}

bool ReceiptPrinter::print(const QByteArray& copy, QString* error) {
    // An open serial port takes precedence over the file target. The bytes added after the copy
    // feed the paper, cut it and restore the line spacing.
    if (fd_ >= 0)
        return writeSerial(copy + ExpandHexEscapes("#1Bd#03#1Bi#1B2"), error);
    if (s_.target.isEmpty()) {
        *error = QStringLiteral("영수증 출력 대상이 설정되지 않았습니다\r\nEnvironment.ini [SYSSETUP] YSJPrtPort에 장치나 "
                                "파일을 지정해 주세요");
        return false;
    }
    QFile f(s_.target);
    // Must come before f.open, which would otherwise create the file itself with default
    // permissions.
    if (!QFileInfo::exists(s_.target))
        files::CreatePrivateFile(s_.target);   // a receipt file is its owner's only
    // While fresh_ is set the target is emptied first; later copies are appended, so the copies
    // printed through one object stand one after another.
    if (!f.open(QIODevice::WriteOnly | (fresh_ ? QIODevice::Truncate : QIODevice::Append))) {
        *error = QStringLiteral("영수증 출력 대상 %1 을(를) 열 수 없습니다: %2").arg(s_.target, f.errorString());
        return false;
    }
    const QByteArray crlf = "\r\n";
    const QByteArray feed = ExpandHexEscapes("#1Bd#01");
    const QByteArray all = copy + crlf + feed + crlf + feed + crlf + ExpandHexEscapes("#1Bi") + crlf +
                           ExpandHexEscapes("#1B2") + crlf;
    // QFile buffers its writes, so a full count does not prove that the bytes went out; flush
    // brings a device or disk error to light.
    if (f.write(all) != all.size() || !f.flush()) {
        *error = QStringLiteral("영수증 출력 대상 %1 에 쓸 수 없습니다: %2").arg(s_.target, f.errorString());
        return false;
    }
    // Cleared only after a complete write, so a first copy that failed halfway is overwritten by
    // the next attempt.
    fresh_ = false;
    return true;
}

}  // namespace payments
