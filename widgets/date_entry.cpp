/*
 * Lets a date be typed digit by digit in the application's date fields. An event filter on the
 * application sees a key before the field does and gathers the digits in one Typing per field. The
 * unfinished text is only shown in the field's line edit; the date itself changes in finish(),
 * when the typing is complete, on Enter, on a mouse press or when focus leaves. An entry in the
 * hash means typing is under way, and finish() removes it.
 */
#include "widgets/date_entry.h"

#include <QApplication>
#include <QDateEdit>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// The digits typed so far, field by field: year (4), month (2), day (2).
struct Typing {
    QString part[3];
    // Index of the part being typed; 3 means all three are closed, and part must not be indexed
    // with it.
    int at = 0;
    QString shown;  // the field's text as the typing left it

    bool empty() const { return at == 0 && part[0].isEmpty(); }
    bool complete() const { return at == 3; }

    // Typing 20240315 fills "2024", "03" and "15". Typing 202454 gives month 5 and day 4, each
    // closed by its single digit.
    void digit(QChar c) {
        if (at > 2)
            return;
        part[at] += c;
        const int n = part[at].size();
        // a month above 1 or a day above 3 cannot take a second digit
        const bool full = at == 0 ? n == 4 : (n == 2 || (at == 1 && c > '1' && n == 1) || (at == 2 && c > '3' && n == 1));
        if (full)
            ++at;
    }
    bool separator() {
        // The year closes only by its fourth digit. In 2024-1-5 the first separator finds an empty
        // month and changes nothing, while the second closes the month "1".
        if (at == 0 || at > 2 || part[at].isEmpty())
            return at > 0;  // already past a full field: nothing to close
        ++at;
        return true;
    }
    // Steps back over a part that is closed or still empty before removing a digit: "2024-"
    // becomes "202".
    void back() {
        if (at > 0 && (at > 2 || part[at].isEmpty()))
            --at;
        if (!part[at].isEmpty())
            part[at].chop(1);
    }
    // A one-digit month or day will do, so Enter after 2024-1-5 works. Impossible dates such as
    // month 13 come out invalid and are refused in finish().
    QDate date() const {
        if (part[0].size() != 4 || part[1].isEmpty() || part[2].isEmpty())
            return {};
        return QDate(part[0].toInt(), part[1].toInt(), part[2].toInt());
    }
    QString text() const {
        QString t = part[0];
        if (at > 0)
            t += '-' + part[1];
        if (at > 1)
            t += '-' + part[2];
        return t;
    }
};

class TypedDates : public QObject {
public:
    explicit TypedDates(QObject* parent) : QObject(parent) { setObjectName("vaveTypedDates"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::KeyPress && t != QEvent::FocusOut && t != QEvent::MouseButtonPress)
            return false;
        auto* edit = qobject_cast<QDateEdit*>(watched);
        if (!edit || edit->isReadOnly())
            return false;
        if (t == QEvent::KeyPress)
            return key(edit, static_cast<QKeyEvent*>(event));
        if (typing_.contains(edit))
            finish(edit, true);
        // Focus and mouse events still go on to the field, which by then holds the typed date.
        return false;
    }

private:
    QHash<QDateEdit*, Typing> typing_;

    static QString show(QDateEdit* edit, const QString& text) {
        auto* line = edit->findChild<QLineEdit*>();
        if (!line)
            return {};
        // Signals are held back so that listeners on the line edit do not react to half a date.
        // The text is read back because key() compares it later to notice a change from elsewhere.
        const QSignalBlocker quiet(line);
        line->setText(text);
        line->setCursorPosition(text.size());
        return line->text();
    }

    // Sets the typed date when it is whole and valid; otherwise the field
    // shows its date again.
    void finish(QDateEdit* edit, bool take) {
        // Taken out of the hash first, so handlers run by setDate find no typing under way.
        // References and iterators to the entry are dead after this.
        const Typing typed = typing_.take(edit);
        const QDate d = typed.date();
        const QDate before = edit->date();
        if (take && d.isValid() && d >= edit->minimumDate() && d <= edit->maximumDate())
            edit->setDate(d);
        // An unchanged date leaves the typed digits standing in the line, so the text is written
        // anew.
        if (edit->date() == before)
            show(edit, edit->text().isEmpty() ? QString() : edit->date().toString(edit->displayFormat()));
    }

    bool key(QDateEdit* edit, QKeyEvent* k) {
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const QString text = k->text();
        const QChar c = text.size() == 1 ? text[0] : QChar();
        const bool plain = mods == Qt::NoModifier;
        auto found = typing_.find(edit);
        // a date set meanwhile by the screen ends the typing
        if (found != typing_.end() && edit->findChild<QLineEdit*>() &&
            edit->findChild<QLineEdit*>()->text() != found->shown) {
            typing_.erase(found);
            found = typing_.end();
        }
        // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0-9.
        if (plain && c.isDigit() && c.unicode() < 128) {
            Typing& typed = typing_[edit];
            typed.digit(c);
            if (typed.complete())
                finish(edit, true);
            else
                typed.shown = show(edit, typed.text());
            return true;
        }
        found = typing_.find(edit);
        if (found == typing_.end())
            return false;
        if (plain && (c == '-' || c == '/' || c == '.')) {
            found->separator();
            found->shown = show(edit, found->text());
            return true;
        }
        if (plain && k->key() == Qt::Key_Backspace) {
            found->back();
            if (found->empty())
                finish(edit, false);
            else
                found->shown = show(edit, found->text());
            return true;
        }
        // Enter sets what was typed and goes on to the screen; Esc and the
        // other keys drop it
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        finish(edit, enter);
        // Esc is consumed, so dropping a typing does not also do what Esc means to the window,
        // such as closing a dialog.
        return k->key() == Qt::Key_Escape;
    }
};

}  // namespace

void AcceptTypedDates(QApplication* app) {
    // The filter is recognised by the object name its constructor sets; the two names must stay
    // equal, or a second filter would be installed.
    if (!app || app->findChild<QObject*>("vaveTypedDates", Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new TypedDates(app));
}
