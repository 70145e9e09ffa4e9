// The card-terminal library's windows in Qt: the pad input prompt and the
// message popups.  Each is a frameless, centred, topmost window that holds
// one button covering it whole; the button draws the prompt's lines centred
// in bold "굴림체" of 16 pixels.
#pragma once

#include "trovik/dialogs/qt_plugin_api.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QStringList>

namespace trovik_qt {

// The prompt button: a one-pixel frame (light top and left, shadow bottom
// and right) and the text lines, lowered by a top offset.
class MessageButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit MessageButton(QWidget* parent = nullptr);
    void setLines(const QStringList& lines, int topOffset);
    QStringList lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines_;
    int topOffset_ = 0;
};

// The window of a pad session (pad input, signature, points).  Escape and a
// click on the prompt pass the cancel to the session; Enter and Alt+F4 do
// nothing; the window closes only when the session posts its close.
class PadDialog : public QDialog {
    Q_OBJECT

public:
    explicit PadDialog(const TrvQtSession* session);
    MessageButton* button() const { return button_; }

public slots:
    void sessionClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    const TrvQtSession* session_;
    MessageButton* button_;
    QPointer<PadDialog> self_;   // what the session's close reaches
    bool started_ = false;
    bool closing_ = false;
};

// The message popup: modal ones close on Escape or a click; a modeless one
// (progress) stays until the library closes it.
class PopupDialog : public QDialog {
    Q_OBJECT

public:
    PopupDialog(const QStringList& lines, int topOffset, bool modal);
    MessageButton* button() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MessageButton* button_;
    bool modal_;
};

// Window size: 273 x 53 dialog units of "MS Sans Serif" 8.
inline constexpr int kWindowWidth = 478;
inline constexpr int kWindowHeight = 86;

QStringList decodeLines(const char* cp949Lines);

}  // namespace trovik_qt
