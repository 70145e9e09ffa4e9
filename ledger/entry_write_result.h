// What a write of the customer entry screen tells the screen: done, refused
// with a message, refused because another desk changed the customer, or a
// data-server failure after which nothing was written.  The logic shows no
// boxes; the screen shows the message through ZRSys->Dlg and answers the
// questions through an asker.
#pragma once

#include <QString>
#include <functional>

struct EntryMessage {
    QString text;
    QString caption;
    bool isEmpty() const { return text.isEmpty(); }
};

struct WriteResult {
    enum class Status {
        Ok,          // written (the message, when there is one, is a notice)
        Refused,     // a check stopped the write; nothing changed
        Conflict,    // another desk or an import changed the customer since it was read
        Failed,      // the data server refused a statement; nothing was written
        Cancelled,   // the user answered No; nothing changed, nothing to show
    };
    Status status = Status::Ok;
    EntryMessage message;

    bool ok() const { return status == Status::Ok; }
    explicit operator bool() const { return ok(); }

    static WriteResult done(const QString& notice = QString(), const QString& caption = QString()) {
        return {Status::Ok, {notice, caption}};
    }
    static WriteResult refused(const QString& text, const QString& caption) {
        return {Status::Refused, {text, caption}};
    }
    static WriteResult conflict(const QString& text, const QString& caption) {
        return {Status::Conflict, {text, caption}};
    }
    static WriteResult failed(const QString& text, const QString& caption) {
        return {Status::Failed, {text, caption}};
    }
    static WriteResult cancelled() { return {Status::Cancelled, {}}; }
};

// A Yes/No question; true means Yes.
using EntryAsker = std::function<bool(const EntryMessage& question)>;

// Called before each statement group of a write with the group's name (the
// table it writes).  Tests throw DbError from it to play a server that
// refuses that statement; the program never sets it.
using WriteStepHook = std::function<void(const QString& step)>;

inline QString EntryNoticeCaption() { return QStringLiteral("알림"); }

// The customer's row changed under the desk (row version moved on).
inline WriteResult ChangedElsewhere(const QString& shownNumber) {
    return WriteResult::conflict(
        QString("고객번호 %1 의 자료가 그 사이에 다른 곳에서 바뀌었습니다.\r\n"
                "저장하지 않았습니다. 고객을 다시 불러온 뒤 입력하십시오.")
            .arg(shownNumber),
        EntryNoticeCaption());
}

// The data server refused a statement; the transaction was rolled back.
inline WriteResult ServerRefused(const QString& what, const QString& serverMessage) {
    return WriteResult::failed(what + ". 아무것도 바뀌지 않았습니다.\r\n" + serverMessage, QStringLiteral("Error"));
}
