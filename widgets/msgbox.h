// The message boxes of the desk.  Every box goes through the one global
// helper ZRSys->Dlg, which exists before the main frame, so that tests can
// answer its questions and read what it showed.  It is the desk's message
// sink (DeskSession::messages).
#pragma once

#include "core/desk_session.h"
#include "core/result.h"

#include <QMessageBox>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct ShownBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton answer;
};

class TZRDlgUtils : public MessageSink {
public:
    // The sink: plain boxes without an icon, the others with theirs; a
    // question with 예 and 아니오.
    void Tell(Kind kind, const QString& text, const QString& caption) override;
    bool Ask(const QString& text, const QString& caption) override;

    // The one routine that shows a box; every other ends here.  Returns the
    // button pressed.
    QMessageBox::StandardButton MsgBox(const QString& text, const QString& caption,
                                       QMessageBox::Icon icon = QMessageBox::NoIcon,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    QMessageBox::StandardButton ErrorMsg(const QString& text, const QString& caption,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    QMessageBox::StandardButton ShowError(const QString& text);     // caption "Error"
    QMessageBox::StandardButton InfoMsg(const QString& text, const QString& caption,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    QMessageBox::StandardButton ShowInfo(const QString& text);      // caption "Norvalis"
    QMessageBox::StandardButton ConfirmMsg(const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                                 QMessageBox::No);
    // Shows a result's message (nothing when it has none) with the icon the
    // screen gives a done step and the one it gives a step that was not
    // (refused or in conflict; a failure takes `failedIcon` when given).
    // Returns whether the step was done.
    bool ShowResult(const Result& result, QMessageBox::Icon okIcon = QMessageBox::Information,
                    QMessageBox::Icon notOkIcon = QMessageBox::Warning,
                    std::optional<QMessageBox::Icon> failedIcon = std::nullopt);
    // Warnings and questions of the program's own caption.
    QMessageBox::StandardButton Warning(const QString& text, const QString& caption = AppCaption());
    static QString AppCaption() { return QStringLiteral("고객 관리 3.0"); }

    // Tests: the hook answers every box instead of a person (return the
    // button); without a hook and without a screen the box takes its default.
    using Answerer = std::function<QMessageBox::StandardButton(const ShownBox&)>;
    void setAnswerer(Answerer answerer) { answerer_ = std::move(answerer); }
    const QVector<ShownBox>& shown() const { return shown_; }
    // Show real boxes on the offscreen platform too (a test clicks them).
    void setModalOffscreen(bool on) { modalOffscreen_ = on; }
    void clearShown() { shown_.clear(); }

private:
    Answerer answerer_;
    QVector<ShownBox> shown_;
    bool modalOffscreen_ = false;
};

// The group kept for its shape: only the dialog member has operations.
class TZRStrUtils {};
class TZRGraphicsUtils {};
class TZRFileUtils {};
class TZRDataBaseUtils {};

class TZRSysUtils {
public:
    TZRSysUtils();
    std::unique_ptr<TZRStrUtils> Str;
    std::unique_ptr<TZRDlgUtils> Dlg;
    std::unique_ptr<TZRGraphicsUtils> Graphics;
    std::unique_ptr<TZRFileUtils> File;
    std::unique_ptr<TZRDataBaseUtils> DataBase;
};

// Created on first use, lives until the program ends.
TZRSysUtils* ZRSysInstance();
#define ZRSys (ZRSysInstance())
