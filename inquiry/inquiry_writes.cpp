/*
 * Writes the inquiry screen's changes to the database and reports each outcome as a Result.
 * Updates of the 고객 row match on number and row version, so a desk holding an old copy changes
 * nothing and is told why by missedRow. Saving a gift instead holds the customer row inside a
 * transaction while it adds or changes the 사은품 row. Gifts and calls are deleted by comparing the
 * values the screen shows. Deleting a customer checks right and consent here and leaves the work
 * to CustomerWriter.
 */
#include "inquiry/inquiry_writes.h"

#include "core/db.h"

#include <algorithm>
#include "ledger/customer_numbers.h"
#include "ledger/customer_writer.h"

namespace {

Result goneCustomer() {
    return Result::refused("등록되지 않은 고객입니다. 저장하지 않았습니다.", ProgramCaption());
}

// After an update that changed no row: gone, or changed by another desk.
Result missedRow(DbConnection& db, const QString& number) {
    Query q(db);
    q.sql("select 고객번호 from 고객 where 고객번호 = :n").bind("n", number).open();
    if (q.isEmpty())
        return goneCustomer();
    return ChangedElsewhere(DisplayCustomerNumber(number));
}

// Inside the write's transaction: whether the customer's 고객 row is there.
// It stays there until the commit: PostgreSQL locks the row (a delete at
// another desk waits, and then removes what this write added), a SQLite
// transaction holds the write lock from its start.
bool customerExists(DbConnection& db, const QString& number) {
    Query q(db);
    q.sql(QString("select 고객번호 from 고객 where 고객번호 = :n") + (db.isPostgres() ? " for update" : ""))
        .bind("n", number)
        .open();
    return !q.isEmpty();
}

}  // namespace

Result InquiryWriter::SaveNote(const QString& number, const QString& note, qint64* version) {
    if (number.trimmed().isEmpty())
        return NothingDone();
    try {
        Query u(db_);
        // The version is tested and raised in one statement. If this desk read version 5 and
        // another has since saved, the row is at 6, no row matches and the other desk's text is
        // kept.
        u.sql("update 고객 set 참고 = :t, 행버전 = 행버전 + 1 where 고객번호 = :n and 행버전 = :v")
            .bind("t", TextParam(note))
            .bind("n", number)
            .bind("v", *version);
        if (u.exec() != 1)
            return missedRow(db_, number);
        // Keeps the caller's version equal to the row's, so a second save without a reload still
        // matches. It is left alone on failure.
        ++*version;
    } catch (const DbError& e) {
        return ServerRefused("참고 내용을 저장하지 못했습니다", e.message());
    }
    return Result::done();
}

// Changes the picked gift or adds a new one. A valid picked date only proposes a change: the gift
// must be found under this customer and the user must answer Yes. No adds a new gift, Cancel
// writes nothing.
GiftOutcome InquiryWriter::SaveGift(const GiftEntry& e, const LedgerAsker& ask) {
    GiftOutcome out;
    if (e.number.trimmed().isEmpty()) {
        out = NothingDone();
        return out;
    }
    try {
        bool modify = false;
        if (e.pickedDate.isValid()) {
            Query find(db_);
            find.sql("select count(*) from 사은품 where 고객번호 = :n and 발송일 = :d and Row = :r")
                .bind("n", e.number)
                .bind("d", DateParam(e.pickedDate))
                .bind("r", e.pickedRow)
                .open();
            // A pick can outlast the customer it was made on, so date and Row may match nothing
            // here; the entry is then added as a new gift without a question.
            if (find.first() && find.number(0) == 1) {
                // Without an asker the answer is Cancel, so an existing gift is never overwritten
                // unasked.
                const LedgerAnswer a = ask ? ask({GiftQuestion(), GiftCaption(), true}) : LedgerAnswer::Cancel;
                if (a == LedgerAnswer::Cancel) {
                    out = NothingDone();
                    return out;
                }
                modify = a == LedgerAnswer::Yes;
            }
        }
        // Begun only after the question is answered, so no lock is held while the user thinks.
        Transaction tx(db_);
        // Must come before the Row is read: on PostgreSQL it locks the customer row, so two desks
        // adding gifts for one customer take turns and cannot both compute the same Row.
        if (!customerExists(db_, e.number)) {
            out = goneCustomer();
            return out;
        }
        if (modify) {
            Query u(db_);
            // The where clause uses the picked date and the set clause the new one, so a gift can
            // move to another day. It keeps its Row.
            u.sql("update 사은품 set 품목 = :item, 수량 = :q, 발송일 = :day, 비고 = :note "
                  "where 고객번호 = :n and 발송일 = :d and Row = :r")
                .bind("item", TextParam(e.item))
                .bind("q", e.quantity)
                .bind("day", DateParam(e.sendDate))
                .bind("note", TextParam(e.note))
                .bind("n", e.number)
                .bind("d", DateParam(e.pickedDate))
                .bind("r", e.pickedRow)
                .exec();
            tx.commit();
            out.value.action = GiftSaved::Action::Modified;
            out.value.row = e.pickedRow;
            return out;
        }
        // The next free Row of the date, read and used in the transaction.
        Query m(db_);
        // Rows count up per customer and date: 1, 2 and 4 give 5, since gaps are not refilled. A
        // date without gifts gives 0 from coalesce, so the first Row is 1.
        m.sql("select coalesce(max(Row), 0) from 사은품 where 고객번호 = :n and 발송일 = :d")
            .bind("n", e.number)
            .bind("d", DateParam(e.sendDate))
            .open();
        const int row = m.first() ? int(m.number(0)) + 1 : 1;
        Query i(db_);
        i.sql("insert into 사은품 (고객번호, Row, 발송일, 품목, 수량, 비고, 사업장코드) "
              "values (:n, :r, :d, :item, :q, :note, :office)")
            .bind("n", e.number)
            .bind("r", row)
            .bind("d", DateParam(e.sendDate))
            .bind("item", TextParam(e.item.trimmed()))
            .bind("q", e.quantity)
            .bind("note", TextParam(e.note.trimmed()))
            .bind("office", TextParam(e.office))
            .exec();
        tx.commit();
        out.value.action = GiftSaved::Action::Added;
        out.value.row = row;
    } catch (const DbError& err) {
        out.value.action = GiftSaved::Action::Nothing;
        out = ServerRefused("사은품을 저장하지 못했습니다", err.message());
    }
    return out;
}

Result InquiryWriter::DeleteGift(const QString& number, const GiftRow& g) {
    try {
        Query d(db_);
        // Every shown value has to match, so a gift edited at another desk since it was listed is
        // not deleted. The coalesce calls let a null column equal the empty text or zero passed
        // in; an empty quantity turns into 0 through toInt().
        d.sql("delete from 사은품 where 고객번호 = :n and 발송일 = :d and coalesce(품목, '') = :item "
              "and coalesce(수량, 0) = :q and coalesce(비고, '') = :note and Row = :r")
            .bind("n", number)
            .bind("d", DateParam(g.date))
            .bind("item", g.item)
            .bind("q", g.quantity.toInt())
            .bind("note", g.note)
            .bind("r", g.row)
            .exec();
    } catch (const DbError& e) {
        return ServerRefused("사은품을 삭제하지 못했습니다", e.message());
    }
    return Result::done();
}

Result InquiryWriter::DeleteCall(const QString& number, const QString& date, const QString& content,
                                       const QString& time) {
    try {
        Query d(db_);
        // 통화시간 is compared as stored, so the caller must pass the full time; the "HH:MM" of the
        // grid would not match a time with seconds.
        d.sql("delete from 통화 where 고객번호 = :n and 통화날자 = :d and coalesce(통화내용, '') = :t "
              "and 통화시간 = :at")
            .bind("n", number)
            .bind("d", DateParam(date))
            .bind("t", content)
            .bind("at", time)
            .exec();
    } catch (const DbError& e) {
        return ServerRefused("통화 내역을 삭제하지 못했습니다", e.message());
    }
    return Result::done();
}

// Writes all the personal fields at once under the same version check as SaveNote. No field is
// optional: one left empty in PersonalData overwrites what the row holds, so the caller must fill
// in all of them.
Result InquiryWriter::UpdatePersonalData(const PersonalData& p, int grade, qint64* version) {
    // Seven characters is a full customer number without "-".
    if (p.number.trimmed().size() != 7)
        return Result::refused(MissingNumber(), ProgramCaption());
    // State 8 can be saved by grades 1 and 2 only. The check also applies when the customer
    // already had that state.
    if (p.state == 8 && grade != 1 && grade != 2)
        return Result::refused(NoReturnRight(), ProgramCaption());
    try {
        Query u(db_);
        QStringList sets = {"고객명 = :name", "주민번호 = :resident"};
        // Each pass adds one address block; for i = 1 it sets 주소1, 주소1우편, 주소1전화DD and 주소1전화 from
        // :a1, :z1, :dd1 and :t1.
        for (int i = 1; i <= 3; ++i)
            sets << QString("주소%1 = :a%1, 주소%1우편 = :z%1, 주소%1전화DD = :dd%1, 주소%1전화 = :t%1").arg(i);
        sets << "휴대폰 = :cp, 삐삐 = :cp2, 세대주 = :head, 직장명 = :comp, 우송지 = :mail, 법처리 = :legal, "
                "보류 = :hold, 참고 = :note, 섭외자코드 = :canv, 납부자번호 = :payer, 등기번호 = :reg, "
                "통화결과 = :state, 업무처리 = :work, 신용조회 = :credit, 행버전 = 행버전 + 1";
        u.sql("update 고객 set " + sets.join(", ") + " where 고객번호 = :n and 행버전 = :v")
            .bind("name", p.name.trimmed())
            .bind("resident", p.residentFront + p.residentBack);
        // The arrays count from 0 and the columns from 1, so address[0] goes to :a1. The names
        // built here must stay in step with those in the update text.
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            u.bind("a" + n, p.address[i]).bind("z" + n, p.zipcode[i]).bind("dd" + n, p.areaCode[i]).bind("t" + n, p.phone[i]);
        }
        // Two flags share the 보류 column as two digits, discount slip first: "10" means no discount
        // slip, with mailings not held. The registered mail number is cut to 15 characters, and
        // state and work are stored as digits, a value of -1 becoming "0".
        u.bind("cp", p.mobile)
            .bind("cp2", p.mobile2)
            .bind("head", p.head)
            .bind("comp", p.workplace)
            .bind("mail", p.mailTo)
            .bind("legal", p.legal)
            .bind("hold", QString(p.noDiscountSlip ? "1" : "0") + (p.holdMailings ? "1" : "0"))
            .bind("note", p.note)
            .bind("canv", p.canvasserCode)
            .bind("payer", p.payerNumber)
            .bind("reg", p.registeredMail.left(15))
            .bind("state", QString::number(std::clamp(p.state, 0, 8)))
            .bind("work", QString::number(std::clamp(p.work, 0, 6)))
            .bind("credit", p.credit)
            .bind("n", p.number)
            .bind("v", *version);
        // The number and version pick at most the one row read earlier; zero rows means it is gone
        // or was changed meanwhile.
        if (u.exec() != 1)
            return missedRow(db_, p.number);
        ++*version;
    } catch (const DbError& e) {
        return ServerRefused("고객 정보를 수정하지 못했습니다", e.message());
    }
    return Result::done();
}

// Blank number parts end quietly before anything else; the right is checked before the question,
// so a user who may not delete is refused without being asked.
Result InquiryWriter::DeleteCustomer(const QString& prefix, const QString& sequence, int grade,
                                           const LedgerAsker& ask) {
    if (prefix.trimmed().isEmpty() || sequence.trimmed().isEmpty())
        return NothingDone();
    if (!MayDelete(grade))
        return Result::refused(NoDeleteRight(), ProgramCaption());
    if (!AnsweredYes(ask, DeleteQuestion(), DeleteCaption()))
        return NothingDone();
    // The user has already agreed, so CustomerWriter gets an asker that answers Yes to whatever it
    // asks. Its Result is passed on unchanged.
    return CustomerWriter(db_).Delete(prefix, sequence, [](const LedgerQuestion&) { return LedgerAnswer::Yes; });
}
