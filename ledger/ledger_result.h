// What a ledger step tells its caller: a Result (core/result.h: done,
// refused with a message for the user, conflict with another desk, failure
// of the data server), or a question the step needs answered.  The logic
// shows no boxes; the screens show the results through ZRSys->Dlg and
// answer the questions.
#pragma once

#include "core/result.h"

#include <QString>
#include <functional>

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
    Result result() const { return Result::refused(text_, NoticeCaption()); }

private:
    QString text_;
};
