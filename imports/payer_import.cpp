// The bank's list of registered payers: the payer number of column D is
// written into the customer of column E ("name 123-4567").
#include "core/db.h"
#include "imports/import_support.h"
#include "workbook/workbook.h"

namespace imports {

namespace {

// The trailing run of digits and "-" is the customer number; the text
// before it the name part.
bool splitTrailingNumber(const QString& text, QString* namePart, QString* digits) {
    // Scans back from the end: "홍길동 123-4567" gives "홍길동 ", its space kept, and "1234567". A digit
    // directly before the number is drawn into it, which the caller's length check catches.
    int start = text.size();
    while (start > 0 && (text[start - 1] == '-' || (text[start - 1] >= '0' && text[start - 1] <= '9')))
        --start;
    // Refused when the text ends in something else than a digit or "-", when it is empty, or when
    // no name stands before the number.
    if (start == text.size() || start == 0)
        return false;
    *namePart = text.left(start);
    *digits = text.mid(start).remove('-');
    return true;
}

}  // namespace

ImportOutcome RunPayer(ImportContext& c, const QString& path) {
    enum Col { D = 4, E = 5 };
    ImportOutcome out;
    out.title = "납부자번호 처리 결과";
    out.hideTitle = true;
    auto reader = OpenFor(path, &out);
    if (!reader)
        return out;
    const auto handleRow = [&](const RowCells& r) {
        const QString row = QString::number(r.row);
        const QString payer = r.text(D);
        QString namePart, no;
        // Rows without a payer number or a readable column E are passed over without a line.
        if (payer.isEmpty() || !splitTrailingNumber(r.text(E), &namePart, &no))
            return true;
        try {
            if (no.size() != 7) {
                out.lines << row + "행, E열: " + r.text(E) + " - 고객번호를 식별할 수 없습니다";
                return true;
            }
            Query q(c.db);
            // No journal is needed: a second run writes the same payer number again, though it
            // raises 행버전 and counts the row once more. Zero changed rows means that no customer
            // has this number.
            const int changed = q.sql("update 고객 set 납부자번호 = :p, 행버전 = 행버전 + 1 where 고객번호 = :no")
                                    .bind("p", payer)
                                    .bind("no", no)
                                    .exec();
            if (changed > 0)
                ++out.count;
            else
                out.lines << row + "행, E열: " + namePart + no + " 는 등록되어 있지 않습니다";
        } catch (const DbError& e) {
            // Must come before the line is listed: it throws ImportStopped through to WalkAndPost
            // when the database is lost, and returns when the error concerns this row alone.
            StopOnDatabaseLoss(e);
            out.lines << row + "행: 데이터베이스 오류 - " + e.message();
        }
        return true;
    };
    out.stopped = !WalkAndPost(out, *reader, 2, c, handleRow, nullptr);
    const QString done = QString("모두 %1건의 자료가 정상 처리되었습니다.").arg(out.count);
    out.lines << QString(47, '=') << done;
    out.closing = done;
    return out;
}

}  // namespace imports
