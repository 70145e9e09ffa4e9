/*
 * Saves, lists and deletes the rows of one table with SQL built from its RegisterTable. Typed
 * values travel as a list parallel to the fields, and param turns each one into the value that is
 * bound. A save goes through the required fields, the conversions and the key look-up, then either
 * asks and updates or checks lengths and inserts. Table and column names go into the SQL text as
 * they stand, so they must come from the description and not from typed text.
 */
#include "registers/register_store.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"


namespace registers {

// "A가" counts 1 + 2 = 3.
int Cp949Length(const QString& text) {
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

Message NotANumber(const QString& text) {
    return {QString("'%1'은(는) 숫자가 아닙니다").arg(text.trimmed()), QStringLiteral("입력 오류")};
}

int RegisterTable::fieldIndex(const QString& column) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].column == column)
            return int(i);
    return -1;
}

namespace {

QString prepared(const QString& typed, Prep prep) {
    switch (prep) {
    case Prep::Trim:
        return typed.trimmed();
    case Prep::AsTyped:
        return typed;
    case Prep::NoBlanks: {
        QString t = typed;
        // Takes out spaces inside the text too; the trim after it removes other white space, such
        // as tabs, from the ends only.
        t.remove(' ');
        return t.trimmed();
    }
    }
    return typed;
}

// A typed list shorter than the fields reads as empty texts instead of being indexed past its end.
QString at(const QStringList& list, int i) { return i < list.size() ? list[i] : QString(); }

}  // namespace

QVariant RegisterStore::param(const RegisterField& field, const QString& typed, Prep prep) {
    switch (field.kind) {
    case FieldKind::Text:
        return TextParam(prepared(typed, prep));
    case FieldKind::Flag:
        return typed.trimmed() == "True" || typed.trimmed() == "-1";
    case FieldKind::Number: {
        bool ok = false;
        const qint64 v = typed.trimmed().toLongLong(&ok);
        // Empty text passes and is written as 0, which toLongLong returns when it fails; "12a"
        // throws.
        if (!ok && !typed.trimmed().isEmpty())
            throw ConversionError(typed);
        return v;
    }
    case FieldKind::Amount: {
        const auto amount = Won::Parse(typed, Won::Empty::Zero);
        if (!amount)
            throw ConversionError(typed);
        return amount->value();
    }
    }
    return QVariant();
}

RowTable RegisterStore::list() {
    Query q(db_);
    q.sql(table_.listSql).open();
    // Amount columns are found by position, so a field's listColumn must follow the order of the
    // select list; -1 marks no column.
    QList<bool> amount(q.columnCount(), false);
    for (const RegisterField& f : table_.fields)
        if (f.kind == FieldKind::Amount && f.listColumn >= 0 && f.listColumn < amount.size())
            amount[f.listColumn] = true;
    QList<ColumnSpec> columns;
    const QStringList titles = q.columns();
    for (int c = 0; c < q.columnCount(); ++c)
        columns.append(ColumnSpec(titles.value(c), amount[c] ? ColumnKind::Amount : ColumnKind::Text));
    RowTable t(columns);
    for (q.first(); !q.eof(); q.next()) {
        QList<QVariant> cells;
        for (int c = 0; c < q.columnCount(); ++c)
            cells << (amount[c] ? WonCell(q.number(c)) : QVariant(q.text(c)));
        t.appendRow(cells);
    }
    if (t.rowCount() == 0)
        t.appendRow();
    return t;
}

bool RegisterStore::exists(const QString& key) {
    Query q(db_);
    q.sql(QString("select count(*) from %1 where %2 = :k").arg(table_.table, table_.key().column))
        .bind("k", key.trimmed())
        .open();
    return q.first() && q.number(0) > 0;
}

void RegisterStore::insert(const QStringList& typed) {
    QStringList cols, marks;
    Query q(db_);
    for (size_t i = 0; i < table_.fields.size(); ++i) {
        cols << table_.fields[i].column;
        // Markers are numbered by field index, so the binding loop below must use the same index
        // for the same field.
        marks << QString(":f%1").arg(i);
    }
    q.sql(QString("insert into %1 (%2) values (%3)").arg(table_.table, cols.join(", "), marks.join(", ")));
    for (size_t i = 0; i < table_.fields.size(); ++i)
        q.bind(QString("f%1").arg(i), param(table_.fields[i], at(typed, int(i)), table_.fields[i].onInsert));
    q.exec();
}

int RegisterStore::update(const QStringList& typed) {
    QStringList sets;
    // The key column is set along with the others; the row itself is found through the separate
    // :key marker, bound to the trimmed key.
    for (size_t i = 0; i < table_.fields.size(); ++i)
        sets << QString("%1 = :f%2").arg(table_.fields[i].column).arg(i);
    Query q(db_);
    q.sql(QString("update %1 set %2 where %3 = :key").arg(table_.table, sets.join(", "), table_.key().column));
    for (size_t i = 0; i < table_.fields.size(); ++i)
        q.bind(QString("f%1").arg(i), param(table_.fields[i], at(typed, int(i)), table_.fields[i].onUpdate));
    q.bind("key", at(typed, table_.keyField).trimmed());
    return q.exec();
}

SaveResult RegisterStore::save(const QStringList& typed, const Ask& ask, const std::function<void()>& extra) {
    for (size_t i = 0; i < table_.fields.size(); ++i) {
        const RegisterField& f = table_.fields[i];
        if (!f.missing.isEmpty() && at(typed, int(i)).trimmed().isEmpty())
            return SaveRefused(f.missing, int(i));
    }
    // Numbers are checked before anything is asked or written.
    for (size_t i = 0; i < table_.fields.size(); ++i) {
        try {
            // Only the exception matters here; insert or update converts the text again when it
            // binds it.
            param(table_.fields[i], at(typed, int(i)), table_.fields[i].onInsert);
        } catch (const ConversionError&) {
            return SaveRefused(NotANumber(at(typed, int(i))), int(i));
        }
    }
    const QString key = at(typed, table_.keyField).trimmed();
    // Serves both a key found at the look-up and one found after a failed insert. The question
    // comes before the transaction is opened, so this transaction does not stay open while the
    // user decides.
    auto updateAfterQuestion = [&]() -> SaveResult {
        if (!ask(table_.duplicate))
            return Saved(SaveDone::Declined);
        Transaction tx(db_);
        update(typed);
        if (extra)
            extra();
        // An exception from extra skips the commit and leaves the save.
        tx.commit();
        return Saved(SaveDone::Updated);
    };
    if (exists(key))
        return updateAfterQuestion();
    // Only a new key gets this far, so an update is not checked for length. With maxBytes 4, "가나"
    // is 4 bytes and passes, while "가나다" is 6 and is refused.
    for (size_t i = 0; i < table_.fields.size(); ++i) {
        const RegisterField& f = table_.fields[i];
        if (!f.tooLong.isEmpty() && Cp949Length(at(typed, int(i)).trimmed()) > f.maxBytes)
            return SaveRefused(f.tooLong, int(i));
    }
    try {
        // Declared inside the try, so it is destroyed before the handler looks the key up again. A
        // DbError from extra reaches that handler too and is passed on if the key is absent.
        Transaction tx(db_);
        insert(typed);
        if (extra)
            extra();
        tx.commit();
    } catch (const DbError&) {
        // Another desk saved the same key since the look-up: the unique key
        // refused the second row, so it is the duplicate question after all.
        if (!exists(key))
            throw;
        return updateAfterQuestion();
    }
    return Saved(SaveDone::Inserted);
}

DeleteResult RegisterStore::remove(const QString& typedKey, const Ask& ask) {
    const QString key = typedKey.trimmed();
    if (key.isEmpty())
        return Removed(DeleteDone::Nothing);
    // Looked up before the question, so nobody is asked to confirm deleting a key that is not
    // there.
    if (!exists(key))
        return DeleteRefused(table_.notFound);
    if (!ask(table_.deleteQuestion))
        return Removed(DeleteDone::Declined);
    Query q(db_);
    const int n = q.sql(QString("delete from %1 where %2 = :k").arg(table_.table, table_.key().column))
                      .bind("k", key)
                      .exec();
    return Removed(DeleteDone::Deleted, n);
}

}  // namespace registers
