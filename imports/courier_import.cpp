// The courier's shipping list: every customer of the list that is not yet
// in 고객 becomes a new customer of the default workplace, with a note that
// names the seller and the product.
#include "core/db.h"
#include "imports/import_support.h"
#include "workbook/workbook.h"

namespace imports {

namespace {

// Starts at 1 because WalkRows stores each cell under its zero-based column plus one.
enum Col { A = 1, B, C, D, E, F, G, H, I, J, K, L };

struct Phone {
    QString area;
    QString number;
};

// "02)123-4567" gives "02" and "123-4567"; "031-123-4567" gives "031" and "123-4567". The
// separator is dropped by its position. A text under 10 characters is kept whole with an empty
// area, which makes registerRow look the area up by postal code.
Phone splitPhone(const QString& t) {
    if (t.size() < 10)
        return {QString(), t};
    if (t[2] == ')' || t[2] == '-')
        return {t.left(2), t.mid(3)};
    return {t.left(3), t.mid(4)};
}

bool isCustomerNumber(const QString& no) {
    if (no.size() != 7)
        return false;
    for (QChar ch : no)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

// The address columns of one slot: fixed names, never taken from the file.
struct SlotColumns {
    const char* zip;
    const char* address;
    const char* phone;
    const char* area;
};
// The chosen names go into the SQL text, since column names cannot be bound as parameters. An
// unknown slot must therefore end in nullptr and never in a name built from the cell.
const SlotColumns* slotColumns(const QString& slot) {
    static const SlotColumns s1{"주소1우편", "주소1", "주소1전화", "주소1전화DD"};
    static const SlotColumns s2{"주소2우편", "주소2", "주소2전화", "주소2전화DD"};
    static const SlotColumns s3{"주소3우편", "주소3", "주소3전화", "주소3전화DD"};
    if (slot == "1")
        return &s1;
    if (slot == "2")
        return &s2;
    if (slot == "3")
        return &s3;
    return nullptr;
}

// Handles one row; throws DbError.
void registerRow(ImportContext& c, ImportOutcome& out, const RowCells& r) {
    const QString row = QString::number(r.row);
    const QString no = QString(r.text(A)).remove('-');
    if (no.isEmpty()) {
        out.lines << "수취인명 " + r.text(C) + "- 고객번호가 없는 고객입니다.(" + row + "번째 줄)";
        return;
    }
    if (!isCustomerNumber(no)) {
        out.lines << "고객번호 " + r.text(A) + " - 고객번호의 형식이 올바르지 않습니다.(" + row + "번째 줄)";
        return;
    }
    // Only the first character of the cell counts. The default of "1" is reported further down,
    // once the row is known to be a new customer.
    QString slot = r.text(G).left(1);
    const bool noSlot = slot.isEmpty();
    if (noSlot)
        slot = "1";
    const SlotColumns* cols = slotColumns(slot);
    if (!cols) {
        out.lines << "고객번호 " + no + " - 주소 구분 " + r.text(G) + "은(는) 1, 2, 3 중 하나가 아닙니다.(" + row +
                         "번째 줄)";
        return;
    }
    QString note = "☞판매자: " + r.text(B) + "\r\n" + "☞상품명: " + r.text(H);
    Phone phone = splitPhone(r.text(D));
    // Runs before the transaction opens, so the postal lookup does not lengthen it. The address
    // warning is likewise added only for phones without an area code.
    if (phone.area.isEmpty()) {
        Query zip(c.db);
        zip.setDatabase("zip");
        zip.sql("select sido, gugun, dongri, ddd from zip.post where zipcode = :z").bind("z", r.text(K)).open();
        if (!zip.isEmpty()) {
            phone.area = zip.text("ddd");
            const QString place = zip.text("sido") + " " + zip.text("gugun") + " " + zip.text("dongri");
            if (!r.text(F).contains(place))
                note += "\r\n※우편번호에 해당하는 주소: " + place + " (주소가 올바른지 확인하십시오)";
        }
    }
    // The duplicate check and the insert share one transaction. The early return for a known
    // number leaves it uncommitted, with nothing written.
    Transaction tx(c.db);
    Query q(c.db);
    q.sql("select 고객번호 from 고객 where 고객번호 = :no").bind("no", no).open();
    if (!q.isEmpty()) {
        out.lines << "고객번호 " + no + " - 이미 등록된 고객번호입니다.";
        return;
    }
    QString canvasser;
    const QString canvasserName = r.text(J);
    // "개인" skips the lookup and leaves the code empty. An unknown name is reported, but the
    // customer is still registered, also with an empty code.
    if (canvasserName != "개인") {
        q.sql("select 섭외코드 from 섭외 where 섭외자 = :n").bind("n", canvasserName).open();
        if (q.isEmpty())
            out.lines << "섭외자 " + canvasserName + " - 등록되지 않은 섭외자입니다.";
        else
            canvasser = q.text(0);
    }
    if (noSlot)
        out.lines << "고객번호 " + no + " - 구분이 없어서 임의의 값 1을 줍니다.";
    q.sql(QString("insert into 고객 (사업장코드, 고객번호, 고객명, %1, %2, %3, %4, 휴대폰, 직장명, 우송지, 참고, "
                  "섭외자코드, 등기번호, 총금액) values (:o, :no, :name, :zip, :addr, :phone, :area, :hp, :work, "
                  ":send, :note, :canv, :reg, 0)")
              .arg(cols->zip, cols->address, cols->phone, cols->area))
        .bind("o", c.officeCode)
        .bind("no", no)
        .bind("name", TextParam(r.text(C)))
        .bind("zip", TextParam(r.text(K)))
        .bind("addr", TextParam(r.text(F)))
        .bind("phone", TextParam(phone.number))
        .bind("area", TextParam(phone.area))
        .bind("hp", TextParam(r.text(E)))
        .bind("work", TextParam(r.text(I)))
        .bind("send", slot + "1" + slot)
        .bind("note", note)
        .bind("canv", TextParam(canvasser))
        .bind("reg", TextParam(r.text(L)))
        .exec();
    // The success line and the count follow the commit, so a row whose insert or commit throws is
    // not counted.
    tx.commit();
    out.lines << no + " - 등록처리하였습니다.";
    ++out.count;
}

}  // namespace

ImportOutcome RunCourier(ImportContext& c, const QString& path) {
    ImportOutcome out;
    out.title = "택배파일 처리 결과";
    out.hideTitle = true;
    // Checked before the file is opened, because every inserted customer takes its workplace code
    // from the context.
    if (c.officeCode.trimmed().isEmpty()) {
        out.error = "기본 사업장이 정해져 있지 않아 택배파일을 처리할 수 없습니다.";
        return out;
    }
    auto reader = OpenFor(path, &out);
    if (!reader)
        return out;
    const auto handleRow = [&](const RowCells& r) {
        if (r.text(L).isEmpty())
            return true;   // the 등기번호 closes a row
        try {
            registerRow(c, out, r);
        } catch (const DbError& e) {
            // Must come before the line is added: a lost database throws ImportStopped and ends
            // the walk, while an error of the row's own data is listed and the next row follows.
            StopOnDatabaseLoss(e);
            out.lines << QString::number(r.row) + "번째 줄: 데이터베이스 오류 - " + e.message();
        }
        return true;
    };
    // Starts at row 2, passing over the first. There is no poster because registerRow commits each
    // row itself. handleRow always returns true, so false here means that the progress callback
    // asked to stop; a database loss shows in out.error instead.
    out.stopped = !WalkAndPost(out, *reader, 2, c, handleRow, nullptr);
    out.closing = ProcessedText(out.count);
    return out;
}

}  // namespace imports
