// Every register of the register pattern through one table of cases: insert,
// list, duplicate question (No and Yes), required fields, delete paths; and
// the code-length refusals with their exact texts.
#include "core/db.h"
#include "registers/register_tables.h"
#include "testing/test_database.h"

#include <QtTest>

using namespace registers;

// QtTest keeps data columns as QVariants, so the pointer type has to be declared before a column
// can hold it. The macro belongs at global scope, outside the namespaces.
Q_DECLARE_METATYPE(const RegisterTable*)

namespace {

// A valid typed row: the key `key`, texts marked with `mark`.
QStringList sample(const RegisterTable& s, const QString& key, const QString& mark) {
    QStringList out;
    // A text cell is its mark and its field number, so field 1 with mark "a" is "a1". Flags,
    // numbers and amounts are the same whatever the mark. The blank in " 12,500" shows that typed
    // amounts need not be trimmed.
    for (size_t i = 0; i < s.fields.size(); ++i) {
        const RegisterField& f = s.fields[i];
        if (int(i) == s.keyField)
            out << key;
        else if (f.kind == FieldKind::Flag)
            out << "True";
        else if (f.kind == FieldKind::Number)
            out << "0";
        else if (f.kind == FieldKind::Amount)
            out << " 12,500";
        else
            out << mark + QString::number(i);
    }
    return out;
}

QString stored(DbConnection& db, const RegisterTable& s, const QString& key, const QString& column) {
    Query q(db);
    q.sql(QString("select %1 from %2 where %3 = :k").arg(column, s.table, s.key().column)).bind("k", key).open();
    return q.first() ? q.text(0) : QStringLiteral("<none>");
}

int rows(DbConnection& db, const QString& table) {
    Query q(db);
    q.sql("select count(*) from " + table).open();
    return q.first() ? int(q.number(0)) : -1;
}

// The field that a duplicate save changes: the first text field but the key.
int textField(const RegisterTable& s) {
    for (size_t i = 0; i < s.fields.size(); ++i)
        if (int(i) != s.keyField && s.fields[i].kind == FieldKind::Text)
            return int(i);
    // saveListAndDuplicate uses the result as an index, so every register in AllRegisterTables
    // needs a text field besides its key.
    return -1;
}

}  // namespace

// Tests whose _data slot calls tables() run once for each register, so a register added to
// AllRegisterTables gets these checks without new code.
class TestRegisterStore : public QObject {
    Q_OBJECT
    TestDatabase tdb;

    // Not a slot, so QtTest does not run it as a test. The column name "reg" must match the
    // variable name in QFETCH, which looks the column up by it.
    void tables() {
        QTest::addColumn<const RegisterTable*>("reg");
        for (const RegisterTable* s : AllRegisterTables())
            QTest::newRow(qPrintable(s->form)) << s;
    }

private slots:
    // Runs before every data row too, not just once per test function, so each register starts
    // from empty tables.
    void init() { tdb.clearAll(); }

    void saveListAndDuplicate_data() { tables(); }
    void saveListAndDuplicate() {
        QFETCH(const RegisterTable*, reg);
        RegisterStore store(tdb.db(), *reg);
        QStringList asked;
        // Builds an Ask with a fixed answer that notes the text of each question. yes is captured
        // by value because the parameter is gone by the time the store asks; asked outlives the
        // calls and is shared by them.
        auto answer = [&](bool yes) {
            return [&asked, yes](const Message& m) {
                asked << m.text;
                return yes;
            };
        };
        // A key typed with blanks is stored trimmed.
        QCOMPARE(store.save(sample(*reg, " K1 ", "a"), answer(true)).value.what, SaveDone::Inserted);
        QVERIFY(asked.isEmpty());
        QVERIFY(store.exists("K1"));
        const int name = textField(*reg);
        QCOMPARE(stored(tdb.db(), *reg, "K1", reg->fields[name].column), "a" + QString::number(name));
        const RowTable list = store.list();
        // The place of a field in the list is its own setting, listColumn, and need not be its
        // index among the fields.
        QCOMPARE(list.text(0, reg->key().listColumn), QString("K1"));
        QCOMPARE(list.text(0, reg->fields[name].listColumn), "a" + QString::number(name));

        // The same key again: the question; No writes nothing.
        QCOMPARE(store.save(sample(*reg, "K1", "b"), answer(false)).value.what, SaveDone::Declined);
        QCOMPARE(asked, QStringList{reg->duplicate.text});
        QCOMPARE(stored(tdb.db(), *reg, "K1", reg->fields[name].column), "a" + QString::number(name));
        // Yes updates the row, and only it.
        QCOMPARE(store.save(sample(*reg, "K2", "c"), answer(true)).value.what, SaveDone::Inserted);
        // "K1 " with its trailing blank must be found as K1; otherwise it would go in as a third
        // row and the count of 2 below would fail. K2 is there to show that the update reaches no
        // other row.
        QCOMPARE(store.save(sample(*reg, "K1 ", "b"), answer(true)).value.what, SaveDone::Updated);
        QCOMPARE(stored(tdb.db(), *reg, "K1", reg->fields[name].column), "b" + QString::number(name));
        QCOMPARE(stored(tdb.db(), *reg, "K2", reg->fields[name].column), "c" + QString::number(name));
        QCOMPARE(rows(tdb.db(), reg->table), 2);
    }

    void requiredFields_data() { tables(); }
    void requiredFields() {
        QFETCH(const RegisterTable*, reg);
        RegisterStore store(tdb.db(), *reg);
        bool asked = false;
        // The assignment doubles as the return value: it notes that a question came and answers
        // Yes.
        const Ask ask = [&](const Message&) { return asked = true; };
        // The key is always required: an empty key would be one row for all.
        QVERIFY(!reg->key().missing.isEmpty());
        for (size_t i = 0; i < reg->fields.size(); ++i) {
            if (reg->fields[i].missing.isEmpty())
                continue;
            // Starts again from a valid row each time, so the one blanked field is the only cause
            // of the refusal. Blanks alone count as missing.
            QStringList typed = sample(*reg, "K1", "a");
            typed[int(i)] = "   ";
            const SaveResult r = store.save(typed, ask);
            QCOMPARE(r.status, Result::Status::Refused);
            QCOMPARE(r.message.text, reg->fields[i].missing.text);
            QCOMPARE(r.value.field, int(i));
        }
        QVERIFY(!asked);
        QCOMPARE(rows(tdb.db(), reg->table), 0);
    }

    void deletePaths_data() { tables(); }
    void deletePaths() {
        QFETCH(const RegisterTable*, reg);
        RegisterStore store(tdb.db(), *reg);
        QStringList asked;
        auto answer = [&](bool yes) {
            return [&asked, yes](const Message& m) {
                asked << m.text;
                return yes;
            };
        };
        QCOMPARE(store.save(sample(*reg, "K1", "a"), answer(true)).value.what, SaveDone::Inserted);
        QCOMPARE(store.remove("  ", answer(true)).value.what, DeleteDone::Nothing);
        // An unknown key is refused before the question, and the blank key above ends as Nothing
        // without one, so asked is still empty after both.
        const DeleteResult missing = store.remove("K9", answer(true));
        QCOMPARE(missing.status, Result::Status::Refused);
        QCOMPARE(missing.message.text, reg->notFound.text);
        QVERIFY(asked.isEmpty());
        QCOMPARE(store.remove("K1", answer(false)).value.what, DeleteDone::Declined);
        QCOMPARE(rows(tdb.db(), reg->table), 1);
        const DeleteResult done = store.remove(" K1 ", answer(true));
        QCOMPARE(done.value.what, DeleteDone::Deleted);
        QCOMPARE(done.value.rows, 1);
        QCOMPARE(asked, (QStringList{reg->deleteQuestion.text, reg->deleteQuestion.text}));
        QCOMPARE(rows(tdb.db(), reg->table), 0);
        // An empty table lists one empty row under the titles.
        const RowTable list = store.list();
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(list.rowTexts(0).join("").isEmpty());
    }

    void tooLongRefused_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("products") << "TRegPum" << 0 << "P0001"
                                  << "품명코드가 너무 깁니다. 4자 이하로 조정해 주십시오" << "품명코드 길이";
        QTest::newRow("agents") << "TRegAgent" << 0 << "A0001"
                                << "담당코드가 너무 깁니다. 4자 이하로 조정해 주십시오" << "품명코드 길이";
        QTest::newRow("collection kinds") << "TRegIncom" << 0 << "C0001"
                                          << "코드가 너무 깁니다. 4자 이하로 조정해 주십시오" << "코드 길이";
        QTest::newRow("canvassers") << "TRegContact" << 0 << "S0001"
                                    << "섭외코드가 너무 깁니다. 4자 이하로 조정해 주십시오" << "섭외코드 길이";
        // Three syllables are fewer than four characters but take six bytes at two bytes each, so
        // this row shows that the limit counts bytes.
        QTest::newRow("consultants") << "TRegConsult" << 0 << "가나다"
                                     << "상담코드가 너무 깁니다. 4자 이하로 조정해 주십시오" << "상담코드 길이";
        QTest::newRow("workplaces") << "TRegOffice" << 0 << "W0001"
                                    << "사업장코드가 너무 깁니다. 4자 이하로 조정해 주십시오" << "사업장코드 길이";
        // Here the limited field is field 3, a postal code of eight characters against a limit of
        // seven.
        QTest::newRow("courts") << "TRegCourt" << 3 << "135-0801"
                                << "우편번호가 너무 깁니다. 7자 이하로 조정해 주십시오" << "우편번호 길이";
    }
    void tooLongRefused() {
        QFETCH(QString, form);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        const RegisterTable& reg = *FindRegisterTable(form);
        RegisterStore store(tdb.db(), reg);
        QStringList typed = sample(reg, "K1", "a");
        typed[field] = value;
        const SaveResult r = store.save(typed, [](const Message&) { return true; });
        QCOMPARE(r.status, Result::Status::Refused);
        QCOMPARE(r.message.text, text);
        QCOMPARE(r.message.caption, caption);
        QCOMPARE(rows(tdb.db(), reg.table), 0);
        // At the limit it is taken: four letters, or two Hangul syllables.
        typed[field] = field == reg.keyField ? (value.at(0) == u'가' ? "가나" : value.left(4)) : value.left(7);
        // "P0001" has been cut to "P000", "가나다" to "가나" and "135-0801" to "135-080"; each must now
        // be saved, so the limit itself is still allowed.
        QCOMPARE(store.save(typed, [](const Message&) { return true; }).value.what, SaveDone::Inserted);
    }

    // The texts are compared character by character, double blanks included, so a change to one of
    // them in the register tables has to be made here too.
    void textsAsTheDeskShowsThem() {
        QCOMPARE(ConsultantsTable().key().missing.caption, QString("삼당코드 없음"));
        QCOMPARE(AgentsTable().duplicate.text, QString("중복된 코드입니다. 기존 자료를  입력된 내용으로 변경할까요?"));
        QCOMPARE(ProductsTable().key().missing.text, QString("품목코드를 입력하십시오"));
        QCOMPARE(CollectionKindsTable().duplicate.text,
                 QString("중복된 코드입니다. 기존 명칭을 입력된 코드로 변경할까요?"));
        QCOMPARE(ProxiesTable().notFound.text,
                 QString("주민번호가 등록되지 않은 대리인입니다. 확인 후 다시 시도하십시오"));
    }

    void amountsAndFlags() {
        RegisterStore store(tdb.db(), AgentsTable());
        const Ask yes = [](const Message&) { return true; };
        // The typed 1,200,000 loses its commas on the way in, and the empty last cell reads back
        // as 0.
        QCOMPARE(store.save({"0011", "김담당", "010", "2", "True", "1,200,000", ""}, yes).value.what,
                 SaveDone::Inserted);
        Query q(tdb.db());
        q.sql("select 수금구분, 퇴사, 기본급, 팀장수당 from 담당 where 담당코드 = :c").bind("c", "0011").open();
        QVERIFY(q.first());
        QCOMPARE(q.number("수금구분"), 2);
        QCOMPARE(q.text("퇴사"), QString("True"));
        QCOMPARE(q.number("기본급"), 1200000);
        QCOMPARE(q.number("팀장수당"), 0);
        // A text that is not an amount is refused before anything is written.
        const SaveResult bad = store.save({"0012", "이담당", "", "0", "False", "12a", ""}, yes);
        QCOMPARE(bad.status, Result::Status::Refused);
        QCOMPARE(bad.value.field, 5);
        QVERIFY(!store.exists("0012"));
        QCOMPARE(store.list().text(0, 5), QString("1,200,000"));
        QCOMPARE(store.list().value(0, 5).value<Won>(), Won(1200000));   // the amount is carried as Won
    }

    void listSorting() {
        // as the register forms sort: amounts by value, texts regardless of case
        RowTable grid({{"No", ColumnKind::Number}, {"이름"}, {"금액", ColumnKind::Amount}});
        grid.appendRow({1, QString("b"), WonCell(10000)});
        grid.appendRow({2, QString("A"), WonCell(9000)});
        grid.appendRow({3, QString("c"), QVariant()});
        grid.appendRow({4, QString("a"), WonCell(1200000)});
        // By value the empty amount comes first, then 9,000, 10,000 and 1,200,000, which are rows
        // 3, 2, 1 and 4. Sorted as text, 1,200,000 would come before 10,000, and 9,000 last.
        SortRowTable(grid, 2, Qt::CaseInsensitive);
        QCOMPARE(grid.text(0, 0) + grid.text(1, 0) + grid.text(2, 0) + grid.text(3, 0), QString("3214"));
        SortRowTable(grid, 2, Qt::CaseInsensitive);   // already ascending: descending
        // Row 4 with the largest amount is now first, and row 3 without an amount last.
        QCOMPARE(grid.text(0, 0) + grid.text(3, 0), QString("43"));
        // Another column starts ascending again, although the last sort was descending.
        SortRowTable(grid, 1, Qt::CaseInsensitive);
        QCOMPARE(grid.text(0, 1) + grid.text(1, 1) + grid.text(2, 1) + grid.text(3, 1), QString("Aabc"));
    }

    void consultantsListServingFirst() {
        RegisterStore store(tdb.db(), ConsultantsTable());
        const Ask yes = [](const Message&) { return true; };
        store.save({"0001", "갑", "", "True"}, yes);
        store.save({"0002", "을", "", "False"}, yes);
        store.save({"0003", "병", "", "False"}, yes);
        const RowTable list = store.list();
        // By code alone 0001 would come first; its True flag puts it behind the other two, which
        // stay in code order. The joined text reads 0002, 0003, 0001.
        QCOMPARE(list.text(0, 0) + list.text(1, 0) + list.text(2, 0), QString("000200030001"));
        QCOMPARE(list.text(2, 3), QString("True"));
    }
};

QTEST_GUILESS_MAIN(TestRegisterStore)
#include "registers/tests/test_register_store.moc"
