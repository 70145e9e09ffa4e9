/*
 * Makes random write keys, stores and looks them up in 저장기록, and words what the user is told after
 * a commit whose answer was lost. CheckWriteKey builds on FindWriteKey and turns a DbError into an
 * outcome, so a caller can pick the matching text without catching anything. The functions share
 * no state; the key held by the caller is what links a try, its row and a later check.
 */
#include "core/write_keys.h"

#include "core/db.h"
#include "core/helpers.h"

#include <QRandomGenerator>

QString NewWriteKey() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString key;
    // Each word is padded to eight hex digits: 0x1f gives 0000001f. Without the padding, keys
    // would differ in length.
    for (quint32 w : words)
        key += QString("%1").arg(w, 8, 16, QChar('0'));
    return key;
}

std::optional<StoredWrite> FindWriteKey(DbConnection& db, const QString& key) {
    Query q(db);
    q.sql("select 종류, 고객번호 from 저장기록 where 키 = :key").bind("key", key).open();
    if (q.isEmpty())
        return std::nullopt;
    return StoredWrite{q.text(0), q.text(1)};
}

void RecordWriteKey(DbConnection& db, const QString& key, const QString& kind, const QString& customerNo) {
    Query q(db);
    q.sql("insert into 저장기록 (키, 종류, 고객번호, 처리일시) values (:key, :kind, :no, :at)")
        .bind("key", key)
        .bind("kind", kind)
        .bind("no", TextParam(customerNo))
        .bind("at", Now().toString("yyyy-MM-dd HH:mm:ss"))
        .exec();
}

KeyCheck CheckWriteKey(DbConnection& db, const QString& key) {
    KeyCheck check;
    try {
        if (const auto found = FindWriteKey(db, key)) {
            check.outcome = KeyCheck::Outcome::Stored;
            check.stored = *found;
        } else {
            check.outcome = KeyCheck::Outcome::NotStored;
        }
    } catch (const DbError& e) {
        check.outcome = KeyCheck::Outcome::Unchecked;
        check.error = e.message();
    }
    return check;
}

namespace {
QString lostDuringSave() { return QStringLiteral("데이터 서버와의 연결이 저장하는 도중에 끊어졌습니다."); }
}  // namespace

QString LostCommitStoredText(const QString& what) {
    return lostDuringSave() +
           QString("\r\n다시 연결하여 확인하니 %1은(는) 저장되어 있습니다. 다시 하지 마십시오.").arg(what);
}

QString LostCommitNotStoredText(const QString& what) {
    return lostDuringSave() +
           QString("\r\n다시 연결하여 확인하니 %1은(는) 저장되지 않았습니다. 그 작업을 다시 하십시오.").arg(what);
}

QString LostCommitUncheckedText(const QString& what, const QString& error) {
    // The two-argument arg fills both places in one pass, so a "%2" inside what stays plain text.
    return lostDuringSave() +
           QString("\r\n다시 연결하지 못해 %1이(가) 저장되었는지 확인하지 못했습니다.\r\n"
                   "서버에 다시 연결되면 같은 작업을 다시 하십시오. 이미 저장되었으면 다시 저장하지 않고 "
                   "그렇게 알려 드립니다.\r\n%2")
               .arg(what, error);
}

QString AlreadyStoredText(const QString& what) {
    return QString("%1은(는) 이미 저장되어 있습니다. 다시 저장하지 않았습니다.").arg(what);
}
