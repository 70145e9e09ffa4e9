/*
 * Turns customer notes that carry a bank account into rows of a registration list, and sorts and
 * exports those rows. LoadBankList supplies the "name=code" lines; SearchRegistrants queries the
 * customers and, for each hit, uses ParseCmsMarker and BankCode to fill the bank cells. A row is a
 * list of 22 strings addressed by index, so titles, widths, SearchRegistrants and the amount rule
 * in SortRegistrants must agree on the column positions. Both exports go through writeRows and
 * differ in title row, starting row and the treatment of "=".
 */
#include "imports/cms_registrants.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "workbook/xlsx_writer.h"

#include <QCollator>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace imports {

QString BankListPath() {
    const QString share = ShareFolder();
    return (share.isEmpty() ? AppPath() : share) + "Bank.txt";
}

bool LoadBankList(const QString& path, QStringList* lines, QString* error) {
    lines->clear();
    const files::FileRead file = files::ReadFile(path, files::kBankListBytes);
    if (!file.ok()) {
        if (error)
            *error = file.status == files::ReadStatus::Missing ? QString("파일을 열 수 없습니다: \"%1\"").arg(path)
                                                               : file.message;
        return false;
    }
    const QByteArray& data = file.bytes;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    // CP949 Hangul seldom forms valid UTF-8, so a decoding error is the sign to read the same
    // bytes again as CP949.
    if (utf8.hasError()) {
        QStringDecoder cp949("windows-949");
        text = cp949(data);
    }
    // Trimming decides only whether a line counts as blank; a kept line loses its "\r" but not its
    // spaces, so they reach BankCode's result.
    for (const QString& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines->append(QString(line).remove('\r'));
    return true;
}

// "★(국민-123-45)" gives bank "국민" and account "12345": later dashes fall away with the other
// non-digits. On false neither output has been touched.
bool ParseCmsMarker(const QString& note, QString* bank, QString* account) {
    const int open = note.indexOf(u"★(");
    if (open < 0)
        return false;
    const int start = open + 2;
    const int close = note.indexOf(')', start);
    if (close < 0)
        return false;
    const QString inner = note.mid(start, close - start);
    const int dash = inner.indexOf('-');
    if (dash < 0)
        return false;
    *bank = inner.left(dash);
    account->clear();
    for (QChar ch : inner.mid(dash + 1))
        if (ch >= '0' && ch <= '9')
            account->append(ch);
    return true;
}

// The match is by substring, so where one bank name is part of another the order of the lines
// decides.
QString BankCode(const QStringList& banks, const QString& bankName) {
    for (const QString& line : banks)
        if (line.contains(bankName) && line.contains('='))
            return line.mid(line.indexOf('=') + 1);
    return bankName;
}

const QStringList& RegistrantTitles() {
    static const QStringList titles = {"No",       "접수일",   "고객/상호명", "대표자명", "사업자번호", "업태",
                                       "업종",     "전화",     "휴대전화",    "E-Mail",   "우편번호",   "주소",
                                       "주소상세", "은행코드", "계좌번호",    "예금주명", "주민번호",   "구분",
                                       "매월이체일", "이체개시일", "월인출액", "비고"};
    return titles;
}

const QVector<int>& RegistrantWidths() {
    // The zero widths (columns 3 to 12 and 21) are the ones SearchRegistrants leaves empty.
    static const QVector<int> widths = {35, 60, 180, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70, 110, 120, 90, 50, 65, 65, 50, 0};
    return widths;
}

QVector<QStringList> SearchRegistrants(DbConnection& db, const QDate& from, const QDate& to, const QStringList& banks,
                                       const std::function<void(int, int)>& progress) {
    Query q(db);
    // The pattern is looser than the marker: "★(국민) 02-1)" matches it, yet has no "-" inside the
    // brackets. ParseCmsMarker therefore checks each hit again below.
    q.sql("select 접수일, 고객명, 고객번호, 참고, 주민번호, 수금일, 월정액 from 고객 "
          "where 접수일 between :f and :t and 참고 like :p")
        .bind("f", DateParam(from))
        .bind("t", DateParam(to))
        .bind("p", QString("%★(%-%)%"))
        .open();
    QVector<QStringList> rows;
    const int total = q.rowCount();
    int n = 0;
    for (bool more = q.first(); more; more = q.next()) {
        if (progress)
            progress(++n, total);
        QString bank, account;
        if (!ParseCmsMarker(q.text("참고"), &bank, &account))
            continue;
        const QString no = q.text("고객번호");
        const QString name = q.text("고객명").trimmed();
        const QString collectDay = DateText(q.date("수금일"));
        QStringList row(22);
        // Counts the rows kept so far, so a skipped note leaves no gap in the numbering.
        row[0] = QString::number(rows.size() + 1);
        row[1] = DateText(q.date("접수일"));
        // Customer number "0011234" of 홍길동 becomes "홍길동001-1234".
        row[2] = name + no.left(3) + "-" + no.mid(3);
        row[13] = BankCode(banks, bank);
        row[14] = account;
        row[15] = name;
        row[16] = q.text("주민번호");
        row[17] = "1";
        // With a date text such as "2024-03-25" this takes "25", and the next cell becomes
        // "2024/03/25".
        row[18] = collectDay.mid(8, 2);
        row[19] = QString(collectDay).replace('-', '/');
        row[20] = QString::number(q.number("월정액"));
        rows.append(row);
    }
    return rows;
}

void SortRegistrants(QVector<QStringList>& rows, int column) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto key = [column](const QStringList& row) {
        QString k = row.value(column);
        if (column == 20) {
            const auto amount = Won::Parse(k, Won::Empty::Zero);
            if (!amount)
                throw ConversionError(k);
            // Zero-padding makes text order follow the amounts: 5000 becomes "00005000" and sorts
            // before "00030000".
            k = QString("%1").arg(amount->value(), 8, 10, QChar('0'));
        }
        return k + row.join(QString());
    };
    auto less = [&](const QStringList& a, const QStringList& b) { return collator.compare(key(a), key(b)) < 0; };
    // Sorting twice by the same column flips the direction. Descending order swaps the
    // comparator's arguments and does not reverse the rows.
    if (std::is_sorted(rows.begin(), rows.end(), less) && rows.size() > 1)
        std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) { return less(b, a); });
    else
        std::stable_sort(rows.begin(), rows.end(), less);
}

namespace {

// `error` is written without a null check, so callers must pass one. The result of close() counts
// as much as the rows: until it succeeds the export has not succeeded.
bool writeRows(const QString& fileName, const QVector<QStringList>& rows, int skipRows, bool replaceEquals,
               QString* error) {
    XlsxWriter w(fileName);
    if (!w.addSheet("Sheet1")) {
        *error = w.error();
        return false;
    }
    for (int i = 0; i < skipRows; ++i)
        w.appendRow({});
    for (const QStringList& row : rows) {
        QStringList cells = row;
        if (replaceEquals)
            for (QString& c : cells)
                c.replace('=', '-');
        w.appendRow(cells);
    }
    if (!w.close()) {
        *error = w.error();
        return false;
    }
    return true;
}

}  // namespace

bool ExportRegistrants(const QString& fileName, const QVector<QStringList>& rows, QString* error) {
    QVector<QStringList> all{RegistrantTitles()};
    all += rows;
    return writeRows(fileName, all, 0, true, error);
}

bool ExportRegistrantsAt(const QString& fileName, const QVector<QStringList>& rows, int firstSheetRow,
                         QString* error) {
    // firstSheetRow 5 puts four empty rows first; zero or a negative value acts like 1.
    return writeRows(fileName, rows, std::max(0, firstSheetRow - 1), false, error);
}

}  // namespace imports
