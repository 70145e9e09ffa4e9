// The register pattern over one master table: a description of the table
// (its edits, key, list and messages) and one store that saves, looks up,
// lists and deletes rows by that description.  Questions go back to the
// caller through a callback, so a screen asks them in a message box and a
// test answers them directly.
#pragma once

#include "core/result.h"
#include "core/row_table.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class DbConnection;

namespace registers {

// The caller's answer to a question (Yes goes on).
using Ask = std::function<bool(const Message&)>;

// Bytes of a text in the Korean code page (CP949): two for every character
// outside ASCII.
int Cp949Length(const QString& text);

// How an edit's text is prepared for the table.
enum class Prep {
    Trim,       // leading and trailing blanks removed
    AsTyped,    // exactly as typed
    NoBlanks,   // every blank removed
};

enum class FieldKind {
    Text,
    Flag,       // "True" / "False" (a ticked box), stored as a yes/no column
    Number,     // a whole number ("-1" included)
    Amount,     // whole won, typed with thousands separators
};

struct RegisterField {
    QString column;
    FieldKind kind = FieldKind::Text;
    int maxBytes = 0;             // the edit's input limit (0: none)
    Prep onInsert = Prep::Trim;
    Prep onUpdate = Prep::Trim;
    Message missing;              // set: the field must not be empty
    Message tooLong;              // set: a new row longer than maxBytes is refused
    int listColumn = -1;          // the list column that a pick copies from
};

struct RegisterTable {
    QString form;                 // the form's class name ("TRegContact")
    QString table;
    std::vector<RegisterField> fields;    // in the order of the edits
    int keyField = 0;
    QString listSql;              // the list, column titles as the grid shows them
    Message duplicate;            // the key is there: update it?
    Message notFound;             // delete of a key that is not there
    Message deleteQuestion;
    const RegisterField& key() const { return fields[size_t(keyField)]; }
    int fieldIndex(const QString& column) const;
};

// What a save did.  A check that fails refuses the save (Refused: the
// message says why, `field` gets the focus); otherwise it is done with
// what it did.
struct SaveDone {
    enum What {
        Nothing,    // refused
        Inserted,
        Updated,
        Declined,   // the duplicate question was answered No: nothing written
    };
    What what = Nothing;
    int field = -1;
    bool wrote() const { return what == Inserted || what == Updated; }
};
using SaveResult = ResultOf<SaveDone>;
inline SaveResult SaveRefused(const Message& why, int field) {
    return {Result(Result::Status::Refused, why), {SaveDone::Nothing, field}};
}
inline SaveResult Saved(SaveDone::What what) { return {Result::done(), {what, -1}}; }

// What a delete did.  A key that is not there refuses it (Refused: the
// message says so).
struct DeleteDone {
    enum What {
        Nothing,    // empty key: nothing happens
        Declined,   // the question was answered No
        Deleted,
    };
    What what = Nothing;
    int rows = 0;
};
using DeleteResult = ResultOf<DeleteDone>;
inline DeleteResult DeleteRefused(const Message& why) { return {Result(Result::Status::Refused, why), {}}; }
inline DeleteResult Removed(DeleteDone::What what, int rows = 0) { return {Result::done(), {what, rows}}; }

class RegisterStore {
public:
    RegisterStore(DbConnection& db, const RegisterTable& reg) : db_(db), table_(reg) {}

    const RegisterTable& description() const { return table_; }

    // The list: the columns as the list statement names them (the amount
    // fields' columns carry Won), one row per table row (one empty row when
    // the table is empty).
    RowTable list();

    // Checks the typed values (one per field, as typed), looks the key up
    // and asks the duplicate question when it is there (Yes updates); a new
    // key is inserted.  A key that another desk inserted in the meantime is
    // found by the table's unique key and asked about the same way.
    // `extra` runs in the transaction of the write (after it), for the
    // registers that write more than the row.
    SaveResult save(const QStringList& typed, const Ask& ask,
                    const std::function<void()>& extra = {});

    // Deletes the rows of the trimmed key after the question.
    DeleteResult remove(const QString& typedKey, const Ask& ask);

    bool exists(const QString& key);

    // The value that a field's text is written as.
    static QVariant param(const RegisterField& field, const QString& typed, Prep prep);

private:
    void insert(const QStringList& typed);
    int update(const QStringList& typed);

    DbConnection& db_;
    const RegisterTable& table_;
};

// "'<text>'은(는) 숫자가 아닙니다" for an amount or number that is not one.
Message NotANumber(const QString& text);

}  // namespace registers
