/*
 * Sends the dialog helpers through MsgBox, which gets its answer from the test hook, from a real
 * modal box or, with no screen, from a fixed order of buttons, and then records the box in shown_.
 * The helpers above it choose only icon, caption and buttons, and turn the answer into what their
 * caller needs. The one TZRSysUtils object that ZRSysInstance hands out owns the dialog helper, so
 * its hook and its record are shared by the whole program.
 */
#include "widgets/msgbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>

TZRSysUtils::TZRSysUtils()
    : Str(std::make_unique<TZRStrUtils>()),
      Dlg(std::make_unique<TZRDlgUtils>()),
      Graphics(std::make_unique<TZRGraphicsUtils>()),
      File(std::make_unique<TZRFileUtils>()),
      DataBase(std::make_unique<TZRDataBaseUtils>()) {}

TZRSysUtils* ZRSysInstance() {
    static TZRSysUtils instance;
    return &instance;
}

QMessageBox::StandardButton TZRDlgUtils::MsgBox(const QString& text, const QString& caption,
                                                QMessageBox::Icon icon,
                                                QMessageBox::StandardButtons buttons) {
    // The hook sees the box with NoButton as its answer, since none has been given yet.
    ShownBox box{text, caption, icon, buttons, QMessageBox::NoButton};
    if (answerer_) {
        box.answer = answerer_(box);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
               (modalOffscreen_ || QGuiApplication::platformName() != "offscreen")) {
        // The field that had the focus gets it back once the box is gone,
        // so that typing goes on where it stopped without a click.
        const QPointer<QWidget> focused = QApplication::focusWidget();
        QMessageBox mb(icon, caption, text, buttons, QApplication::activeWindow());
        box.answer = QMessageBox::StandardButton(mb.exec());
        // exec runs an event loop, in which the field may be destroyed, hidden or disabled; the
        // QPointer is null in the first case.
        if (focused && focused->isVisible() && focused->isEnabled()) {
            focused->activateWindow();
            focused->setFocus(Qt::OtherFocusReason);
        }
    } else {
        // No screen to ask: the box's first button.
        for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            if (buttons.testFlag(b)) {
                // The list's order decides, not the caller's: Yes | No answers Yes, so Ask returns
                // true here, and No | Cancel answers No. A set with none of the four keeps
                // NoButton.
                box.answer = b;
                break;
            }
    }
    // Recorded after the answer, so a box opened while this one was up stands before it in the
    // list.
    shown_.append(box);
    return box.answer;
}

QMessageBox::StandardButton TZRDlgUtils::ErrorMsg(const QString& text, const QString& caption,
                                                  QMessageBox::StandardButtons buttons) {
    return MsgBox(text, caption, QMessageBox::Critical, buttons);
}

QMessageBox::StandardButton TZRDlgUtils::ShowError(const QString& text) {
    return MsgBox(text, "Error", QMessageBox::Critical, QMessageBox::Ok);
}

QMessageBox::StandardButton TZRDlgUtils::InfoMsg(const QString& text, const QString& caption,
                                                 QMessageBox::StandardButtons buttons) {
    return MsgBox(text, caption, QMessageBox::Information, buttons);
}

QMessageBox::StandardButton TZRDlgUtils::ShowInfo(const QString& text) {
    return MsgBox(text, "Norvalis", QMessageBox::Information, QMessageBox::Ok);
}

QMessageBox::StandardButton TZRDlgUtils::ConfirmMsg(const QString& text, const QString& caption,
                                                    QMessageBox::StandardButtons buttons) {
    return MsgBox(text, caption, QMessageBox::Question, buttons);
}

QMessageBox::StandardButton TZRDlgUtils::Warning(const QString& text, const QString& caption) {
    return MsgBox(text, caption, QMessageBox::Warning, QMessageBox::Ok);
}

void TZRDlgUtils::Tell(Kind kind, const QString& text, const QString& caption) {
    // Indexed by the numeric value of Kind, so the order must follow its enumerators.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical};
    MsgBox(text, caption, icons[int(kind)], QMessageBox::Ok);
}

bool TZRDlgUtils::Ask(const QString& text, const QString& caption) {
    // An answer other than Yes counts as a refusal.
    return ConfirmMsg(text, caption) == QMessageBox::Yes;
}

bool TZRDlgUtils::ShowResult(const Result& result, QMessageBox::Icon okIcon, QMessageBox::Icon notOkIcon,
                             std::optional<QMessageBox::Icon> failedIcon) {
    if (!result.message.isEmpty()) {
        QMessageBox::Icon icon = result.ok() ? okIcon : notOkIcon;
        if (failedIcon && result.status == Result::Status::Failed)
            icon = *failedIcon;
        MsgBox(result.message.text, result.message.caption, icon, QMessageBox::Ok);
    }
    // The return value depends on the result alone, not on whether a box was shown or how it was
    // closed.
    return result.ok();
}
