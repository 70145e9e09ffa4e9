// What a ledger step tells its caller: done, refused with a message for the
// user, or a question the step needs answered.  The logic shows no boxes; the
// screens show these messages through ZRSys->Dlg and answer the questions.
#pragma once

#include <QString>
#include <functional>

struct LedgerMessage {
    QString text;
    QString caption;
    bool isEmpty() const { return text.isEmpty(); }
};

struct LedgerResult {
    enum class Status {
        Ok,         // done
        Refused,    // bad input or a stop the rules ask for; nothing changed
        Conflict,   // another desk or an import changed the customer since it was read
        Failed,     // the data server failed; nothing was written
    };
    Status status = Status::Ok;
    LedgerMessage message;   // empty when there is nothing to show

    bool ok() const { return status == Status::Ok; }
    explicit operator bool() const { return ok(); }

    static LedgerResult done() { return {}; }
    static LedgerResult refused(const QString& text, const QString& caption) {
        return {Status::Refused, {text, caption}};
    }
    static LedgerResult conflict(const QString& text, const QString& caption) {
        return {Status::Conflict, {text, caption}};
    }
    static LedgerResult failed(const QString& text, const QString& caption) {
        return {Status::Failed, {text, caption}};
    }
};

// A question with two or three answers (Yes/No or Yes/No/Cancel).
struct LedgerQuestion {
    QString text;
    QString caption;
    bool withCancel = false;
};
enum class LedgerAnswer { Yes, No, Cancel };
using LedgerAsker = std::function<LedgerAnswer(const LedgerQuestion&)>;

// Captions the ledger uses.
inline QString NoticeCaption() { return QStringLiteral("알림"); }
inline QString ProgramCaption() { return QStringLiteral("고객 관리 3.0"); }

// A cell that should hold a number or a date and does not.  Thrown inside a
// step before it changes anything and turned into a Refused result.
class LedgerInputError {
public:
    explicit LedgerInputError(QString text) : text_(std::move(text)) {}
    const QString& text() const { return text_; }
    LedgerResult result() const { return LedgerResult::refused(text_, NoticeCaption()); }

private:
    QString text_;
};
