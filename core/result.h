// What a step of the logic tells its caller: how it ended, the message (and
// its caption) for the user, and for a step that yields something, its value.
// The logic shows no boxes; a screen shows the message through
// TZRDlgUtils::ShowResult and reads the value.
//
//     Result r = writer.SaveNote(number, text, &version);   // status and message
//     ResultOf<GiftSaved> g = writer.SaveGift(entry);       // ... and g.value
//
// A ResultOf<T> is a Result: it passes wherever a Result is taken.
#pragma once

#include <QString>
#include <utility>

// One message box: its text and its caption (empty text: nothing to show).
struct Message {
    QString text;
    QString caption;
    bool isEmpty() const { return text.isEmpty(); }
};

class Result {
public:
    enum class Status {
        Ok,         // done (the message, when there is one, is a notice)
        Refused,    // bad input, a rule's stop or the user's No; nothing changed
        Conflict,   // another desk or an import changed the data since it was read
        Failed,     // the data server or a file failed; nothing was written
    };
    Status status = Status::Ok;
    Message message;   // empty when there is nothing to show

    Result() = default;
    Result(Status s, Message m) : status(s), message(std::move(m)) {}

    bool ok() const { return status == Status::Ok; }
    explicit operator bool() const { return ok(); }

    static Result done() { return {}; }
    // Done, with a notice for the user.
    static Result notice(const QString& text, const QString& caption) { return {Status::Ok, {text, caption}}; }
    static Result refused(const QString& text, const QString& caption) { return {Status::Refused, {text, caption}}; }
    static Result conflict(const QString& text, const QString& caption) { return {Status::Conflict, {text, caption}}; }
    static Result failed(const QString& text, const QString& caption) { return {Status::Failed, {text, caption}}; }
};

// A Result with what the step yields (for a refusal, what the screen needs
// to go on: the field to focus, the rows as they now stand).
template <typename T>
class ResultOf : public Result {
public:
    T value{};

    ResultOf() = default;
    ResultOf(Result r, T v = T{}) : Result(std::move(r)), value(std::move(v)) {}   // NOLINT: a Result converts
    // Takes the status and message of `r` and keeps the value: a step fills
    // in its value as it goes and sets how it ended where it ends.
    ResultOf& operator=(const Result& r) {
        Result::operator=(r);
        return *this;
    }
};
