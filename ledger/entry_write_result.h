// Results of the customer entry screen's writes, in the ledger's own terms
// (Result: done, refused with a message, conflict with another desk,
// data-server failure), and the hook through which tests play a server that
// refuses a statement in the middle of a write.
#pragma once

#include "ledger/ledger_result.h"

#include <functional>

// Called before each statement group of a write with the group's name (the
// table it writes).  Tests throw DbError from it; the program never sets it.
using WriteStepHook = std::function<void(const QString& step)>;

// The user answered No, or there was nothing to do: nothing changed and
// nothing to show.
inline Result NothingDone() { return Result::refused(QString(), QString()); }

// Written, with a notice for the user.
inline Result DoneWithNotice(const QString& text, const QString& caption = NoticeCaption()) {
    Result r;
    r.message = {text, caption};
    return r;
}

// The customer's row changed under the desk (its row version moved on).
inline Result ChangedElsewhere(const QString& shownNumber) {
    return Result::conflict(
        QString("고객번호 %1 의 자료가 그 사이에 다른 곳에서 바뀌었습니다.\r\n"
                "저장하지 않았습니다. 고객을 다시 불러온 뒤 입력하십시오.")
            .arg(shownNumber),
        NoticeCaption());
}

// The data server refused a statement; the transaction was rolled back.
inline Result ServerRefused(const QString& what, const QString& serverMessage) {
    return Result::failed(what + ". 아무것도 바뀌지 않았습니다.\r\n" + serverMessage, QStringLiteral("Error"));
}

inline bool AnsweredYes(const LedgerAsker& ask, const QString& text, const QString& caption) {
    return ask && ask(LedgerQuestion{text, caption, false}) == LedgerAnswer::Yes;
}
