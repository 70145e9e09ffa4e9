/*
 * Saves a phone call together with the customer's new state, and turns stored calls into a grid
 * and a clicked grid row back into a call. Save() first settles whether an existing call is to be
 * rewritten, then updates the customer and the call in one transaction, and last reloads the list.
 * The customer's row version guards the write, so a save based on an outdated version is turned
 * away. CallListGrid() and CallFromListRow() depend on the same column order and have to change
 * together.
 */
#include "ledger/call_log.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/customer_numbers.h"

#include <QDateTime>
#include <algorithm>

CallSaveOutcome CallLog::Save(const CallEntry& e, const LedgerAsker& ask) {
    CallSaveOutcome out;
    const QString number = StoredCustomerNumber(e.customerNumber);
    QString text = e.text;
    text.remove('`');
    out.value.cleanedText = text;
    out.value.rowVersion = e.seenVersion;
    if (number.size() < 4) {   // the number fields are not both filled: nothing happens
        out = NothingDone();
        return out;
    }
    // Values out of range are pulled to the nearest end: -1 is stored as 0, and a customer state
    // of 9 as 8.
    const int customerState = std::clamp(e.customerState, 0, 8);
    const int callState = std::clamp(e.callState, 0, 6);
    try {
        // A call copied from the list is found again by customer, date and
        // time, whatever workplace wrote it.
        bool rewrite = false;
        if (e.listedTime && e.callDate.isValid()) {
            Query find(db_);
            find.sql("select count(*) from 통화 where 고객번호 = :no and 통화날자 = :day and 통화시간 = :at")
                .bind("no", number)
                .bind("day", DateParam(e.callDate))
                .bind("at", TextParam(*e.listedTime))
                .open();
            // The question is put when exactly one call matches; with none or several the entry
            // goes in as a new row. It comes before the transaction opens, so none is held while
            // the user decides.
            if (find.first() && find.number(0) == 1) {
                const bool yes = AnsweredYes(ask, EditQuestion(), EditCaption());
                if (!yes)
                    out.value.action = CallSaved::Action::StateOnly;
                else
                    rewrite = true;
            }
        }

        Transaction tx(db_);
        step("고객");
        Query u(db_);
        // The version in the where clause makes check and write one statement. If another desk has
        // raised it from 5 to 6, a save that saw 5 matches no row.
        u.sql("update 고객 set 통화결과 = :state, 행버전 = 행버전 + 1 where 고객번호 = :no and 행버전 = :seen")
            .bind("state", QString::number(customerState))
            .bind("no", number)
            .bind("seen", e.seenVersion);
        if (u.exec() != 1) {
            // No row matched, either because the customer is not stored or because the version
            // moved on; this query tells which message fits.
            Query exists(db_);
            exists.sql("select 고객번호 from 고객 where 고객번호 = :no").bind("no", number).open();
            out = exists.isEmpty()
                             ? Result::refused("등록된 고객의 통화만 저장할 수 있습니다", NoticeCaption())
                             : ChangedElsewhere(DisplayCustomerNumber(number));
            return out;
        }
        if (out.value.action != CallSaved::Action::StateOnly) {
            step("통화");
            Query w(db_);
            if (rewrite) {
                w.sql("update 통화 set 통화내용 = :text where 고객번호 = :no and 통화날자 = :day and 통화시간 = :at")
                    .bind("text", TextParam(text))
                    .bind("no", number)
                    .bind("day", DateParam(e.callDate))
                    .bind("at", TextParam(*e.listedTime))
                    .exec();
                out.value.action = CallSaved::Action::TextRewritten;
            } else {
                // The promise column is named only when there is a date. The bind further down
                // must follow the same condition, as the placeholder exists only then.
                const QString cols = e.promise ? ", 약속일자" : "";
                const QString vals = e.promise ? ", :promise" : "";
                w.sql("insert into 통화 (사업장코드, 고객번호, 통화날자, 통화시간, 상담자코드, 통화내용, 통화결과" + cols +
                      ") values (:office, :no, :day, :at, :who, :text, :result" + vals + ")")
                    .bind("office", TextParam(e.officeCode))
                    .bind("no", number)
                    .bind("day", DateParam(e.callDate))
                    .bind("at", Now().time().toString("HH:mm"))
                    .bind("who", TextParam(e.consultantCode))
                    .bind("text", TextParam(text.trimmed()))
                    .bind("result", QString::number(callState));
                if (e.promise)
                    w.bind("promise", DateParam(*e.promise));
                w.exec();
                out.value.action = CallSaved::Action::Inserted;
            }
        }
        tx.commit();
        // Matches the increment in the update above, so the screen can save again without reading
        // the customer anew.
        out.value.rowVersion = e.seenVersion + 1;
    } catch (const DbError& err) {
        out.value.action = CallSaved::Action::Nothing;
        out = ServerRefused("통화 내용을 저장하지 못했습니다", err.message());
        return out;
    }
    if (out.value.action == CallSaved::Action::StateOnly) {
        out = Result::done();
        return out;   // "No": the list is not reloaded, the panel keeps its text
    }
    // The reload has its own try because the save is already committed: a failure here is told as
    // a notice, not as a failed save.
    try {
        out.value.calls = List(number);
    } catch (const DbError& err) {
        out = DoneWithNotice("통화 내용은 저장했으나 목록을 다시 읽지 못했습니다.\r\n" + err.message(),
                                       NoticeCaption());
        return out;
    }
    out = Result::done();
    return out;
}

QVector<CallRow> CallLog::List(const QString& customerNumber) {
    QVector<CallRow> calls;
    Query q(db_);
    // The left join keeps calls whose consultant code has no row in 상담. The id settles calls of
    // the same date and time, higher id first.
    q.sql("select t.통화날자, t.통화시간, t.통화내용, c.상담자, t.약속일자 from 통화 t "
          "left join 상담 c on c.상담코드 = t.상담자코드 where t.고객번호 = :no "
          "order by t.통화날자 desc, t.통화시간 desc, t.id desc")
        .bind("no", StoredCustomerNumber(customerNumber))
        .open();
    for (q.first(); !q.eof(); q.next())
        calls.append({q.text("통화날자"), q.text("통화시간").left(5), q.text("통화내용"), q.text("상담자"),
                      q.text("약속일자")});
    return calls;
}

TextGrid CallListGrid(const QVector<CallRow>& calls) {
    TextGrid g(6, 1 + std::max<int>(1, calls.size()));
    g.setHeader({"", "통화일자", "통화시간", "전화 통화 내용 및 약속 일자", "상담자", "약속일자"});
    for (int r = 1; r <= calls.size(); ++r) {
        const CallRow& c = calls[r - 1];
        g.setRow(r, {QString::number(r), c.date, c.time.left(5), c.content, c.consultant, c.promise});
    }
    return g;
}

const QVector<int>& CallListWidths() {
    // One width per column, in the order of the header in CallListGrid().
    static const QVector<int> w = {21, 70, 70, 600, 70, 70};
    return w;
}

std::optional<ListedCall> CallFromListRow(const TextGrid& list, int row) {
    // Row 0 is the header, so it is refused like a row past the end.
    if (row < 1 || row >= list.rowCount())
        return std::nullopt;
    const QDate date = TextDate(list.cell(row, 1).trimmed());
    if (!date.isValid())
        return std::nullopt;
    ListedCall c;
    c.date = date;
    // Cut to "HH:MM", the form Save() writes for a new call and expects in listedTime.
    c.time = list.cell(row, 2).trimmed().left(5);
    c.text = list.cell(row, 3);
    const QDate promise = TextDate(list.cell(row, 5).trimmed());
    if (promise.isValid())
        c.promise = promise;
    return c;
}
