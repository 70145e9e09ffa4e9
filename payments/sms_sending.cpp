/*
 * Fills message templates for customers, sends them as SMS and keeps a library of reusable texts
 * in 이모티콘. SendSmsToTargets takes the ticked rows one by one: it cleans the number, fills the
 * template, sends, then records the message in 상황. Preview and sending share FillSmsTemplate, so
 * both show the same text. Library entries are addressed by title and SEQ together, with SEQ
 * counted within a title.
 */
#include "payments/sms_sending.h"

#include "core/db.h"
#include "core/helpers.h"
#include "payments/web_office.h"

namespace payments {

const char* const kDefaultSmsTemplate =
    "<고객명>님, 안녕하세요 \n<자사>입니다.\n<예정일>까지 <금액>원을\n납입하시기 바랍니다";

namespace {
// An empty amount counts as zero; text that does not parse as an amount goes into the message
// trimmed but otherwise as it is.
QString amountTag(const QString& amount) {
    const QString a = amount.trimmed();
    const auto v = Won::Parse(a, Won::Empty::Zero);
    return v ? v->text() : a;
}
}  // namespace

QString FillSmsTemplate(const QString& tmpl, const SmsTarget& row, const QString& companyName, bool* noPhone) {
    QString t = ReplaceTag(tmpl, "<고객명>", row.name);
    t = ReplaceTag(t, "<고객번호>", row.customerNo);
    const QString phone = CleanPhoneNumber(row.mobile).trimmed();
    if (noPhone)
        *noPhone = phone.isEmpty();
    // Without a number the text goes back with the remaining tags unfilled; callers learn of it
    // through noPhone, which may be null.
    if (phone.isEmpty())
        return t;
    t = ReplaceTag(t, "<휴대폰>", phone);
    t = ReplaceTag(t, "<자사>", companyName);
    t = ReplaceTag(t, "<예정일>", row.dueDate);
    return ReplaceTag(t, "<금액>", amountTag(row.amount));
}

QString SmsPreview(const QString& tmpl, const QVector<SmsTarget>& rows, const QString& companyName) {
    if (rows.isEmpty())
        return tmpl;
    bool noPhone = false;
    const QString t = FillSmsTemplate(tmpl, rows.first(), companyName, &noPhone);
    return noPhone ? QStringLiteral("(휴대폰 번호 없음)") : t;
}

// A problem with one row is noted and the loop goes on, while a missing callback number or account
// ends the batch before anything is sent. The account check must come first because it is
// dereferenced for each send.
SmsBatchResult SendSmsToTargets(DbConnection& db, WebOfficeLibrary& lib, const SmsBatch& batch,
                                const QVector<SmsTarget>& rows) {
    SmsBatchResult out;
    if (batch.callback.isEmpty()) {
        out.problems << QStringLiteral("발신번호가 없습니다");
        return out;
    }
    if (!batch.account || batch.account->domain.isEmpty()) {
        out.problems << QStringLiteral("하이웍스 개설오피스가 없습니다");
        return out;
    }
    for (int n = 0; n < rows.size(); ++n) {
        const SmsTarget& row = rows[n];
        // Unticked rows still advance n, so the number in a problem text is the row's index in the
        // full list, counted from 0.
        if (!row.selected)
            continue;
        const QString phone = CleanPhoneNumber(row.mobile).trimmed();
        if (phone.isEmpty()) {
            out.problems << QString::number(n) + QStringLiteral("행: 휴대폰 번호 없음");
            continue;
        }
        // Keeps the untrimmed text of the latest attempt, even if sending it fails; the trimmed
        // form is what is sent and recorded.
        out.lastText = FillSmsTemplate(batch.tmpl, row, batch.companyName);
        const QString message = out.lastText.trimmed();
        const QString who = QString::number(n) + QStringLiteral("행: ") + row.name + "(" + row.customerNo + ")";
        QString why;
        if (!SendSms(lib, *batch.account, batch.callback, phone, message, &why)) {
            out.problems << who + QStringLiteral(" 발송 실패: ") + why;
            continue;
        }
        // The message has already gone out here, so a database error must not end the batch. Such
        // a row is listed as sent but unrecorded and is left out of the sent count.
        try {
            Query q(db);
            q.sql("insert into 상황 (사업장코드, 고객번호, 작업일, 작업상황) values (:o, :c, :d, :t)")
                .bind("o", TextParam(batch.officeCode))
                .bind("c", TextParam(QString(row.customerNo).remove('-')))
                .bind("d", DateParam(batch.today))
                .bind("t", QStringLiteral("<문자발송>") + message)
                .exec();
            ++out.sent;
        } catch (const DbError& e) {
            out.problems << who + QStringLiteral(" 발송되었으나 기록 실패: ") + e.message();
        }
    }
    return out;
}

// ------------------------------------------------------------ text library

QString StoredEmoticonText(const QString& shown) { return QString(shown).replace('"', '\t'); }
// Undoes StoredEmoticonText, which stores each double quote as a tab. A tab typed by the user
// therefore comes back as a quote.
QString ShownEmoticonText(const QString& stored) { return QString(stored).replace('\t', '"'); }

QVector<Emoticon> LoadEmoticons(DbConnection& db) {
    Query q(db);
    q.sql("select 분류, 제목, 내용, SEQ from 이모티콘 order by 제목, SEQ").open();
    QVector<Emoticon> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.text(0), q.text(1), ShownEmoticonText(q.text(2)), int(q.number(3))});
    return out;
}

// One above the title's highest SEQ: with 1 and 4 present it gives 5, so gaps are not refilled.
int NextEmoticonSeq(DbConnection& db, const QString& title) {
    Query q(db);
    q.sql("select max(SEQ) from 이모티콘 where 제목 = :t").bind("t", TextParam(title.trimmed())).open();
    return (q.first() ? int(q.number(0)) : 0) + 1;
}

// Number lookup and insert share one transaction. Any exception rolls it back and is passed on, so
// a returned SEQ belongs to a committed row. The function begins its own transaction, so call it
// outside another.
int InsertEmoticon(DbConnection& db, const Emoticon& e) {
    db.begin();
    try {
        const int seq = NextEmoticonSeq(db, e.title);
        Query q(db);
        q.sql("insert into 이모티콘 (분류, 제목, 내용, SEQ) values (:c, :t, :x, :s)")
            .bind("c", TextParam(e.category))
            .bind("t", TextParam(e.title.trimmed()))
            .bind("x", TextParam(StoredEmoticonText(e.text)))
            .bind("s", seq)
            .exec();
        db.commit();
        return seq;
    } catch (...) {
        db.rollback();
        throw;
    }
}

int UpdateEmoticon(DbConnection& db, const QString& oldTitle, int oldSeq, const Emoticon& e) {
    db.begin();
    try {
        // Titles are compared trimmed, as they are stored. An unchanged title keeps its SEQ;
        // moving entry 2 to a title whose highest is 4 makes it 5 there.
        const bool moved = e.title.trimmed() != oldTitle.trimmed();
        const int seq = moved ? NextEmoticonSeq(db, e.title) : oldSeq;
        Query q(db);
        // The statement may change both key columns, so the row is found by its old title and SEQ,
        // bound separately from the new ones.
        q.sql("update 이모티콘 set 분류 = :c, 제목 = :t, 내용 = :x, SEQ = :s where 제목 = :ot and SEQ = :os")
            .bind("c", TextParam(e.category))
            .bind("t", TextParam(e.title.trimmed()))
            .bind("x", TextParam(StoredEmoticonText(e.text)))
            .bind("s", seq)
            .bind("ot", TextParam(oldTitle.trimmed()))
            .bind("os", oldSeq)
            .exec();
        db.commit();
        return seq;
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Needs both parts of the key, since entries may share a title; the numbers of the remaining ones
// stay as they are.
void DeleteEmoticon(DbConnection& db, const QString& title, int seq) {
    Query q(db);
    q.sql("delete from 이모티콘 where 제목 = :t and SEQ = :s").bind("t", TextParam(title.trimmed())).bind("s", seq).exec();
}

}  // namespace payments
