// The card-terminal library's windows in Qt: the pad input prompt, the
// message popups, the signature window and the loyalty points window.  The
// prompt and the popups are frameless, centred, topmost windows that hold
// one button covering them whole; the button draws the prompt's lines
// centred in bold "굴림체" of 16 pixels.
#pragma once

#include "trovik/dialogs/qt_plugin_api.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <atomic>

class QLabel;
class QLineEdit;
class QPushButton;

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

// The signature and points windows: the session keeps their state (see
// TrvQtView) and decides what keys and buttons do; the window shows the
// state and passes the keys and clicks on.  A click anywhere outside the
// buttons drags the window.  Only the session closes it.
class SessionWindow : public QDialog {
    Q_OBJECT

public:
    explicit SessionWindow(const TrvQtSession* session);

public slots:
    void sessionClosed();
    void sessionChanged();

    void postRefresh();

protected:
    virtual void refresh(const TrvQtView& view) = 0;
    void press(int control);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    const TrvQtSession* session_;

private:
    QPointer<SessionWindow> self_;
    std::atomic<bool> refreshPosted_{false};
    bool started_ = false;
    bool closing_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};

// The drawing area: the pen trace as black 3 x 3 squares, kept in an image
// so that a repaint shows it again.
class SignCanvas : public QWidget {
    Q_OBJECT

public:
    explicit SignCanvas(QWidget* parent);
    void addPoint(int left, int top);
    void clear();
    void setFrameShown(bool shown);
    bool frameShown() const { return frameShown_; }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    bool frameShown_ = false;
};

// "싸인 입력": the drawing area with its frame, the prompt and the buttons
// "싸인 완료", "싸인 재입력" and "거래 취소".
class SignWindow : public SessionWindow {
    Q_OBJECT

public:
    explicit SignWindow(const TrvQtSession* session);

protected:
    void refresh(const TrvQtView& view) override;

private:
    SignCanvas* canvas_;
    QLabel* prompt_;
    QPushButton* done_;
    QPushButton* reenter_;
    QPushButton* cancel_;
};

// The stored-number buttons, drawn as the points window wants them.
class StoredNumberButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit StoredNumberButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The loyalty points window: the stored numbers, the number field and its
// keypad, and the three ways out.
class PointsWindow : public SessionWindow {
    Q_OBJECT

public:
    explicit PointsWindow(const TrvQtSession* session);

protected:
    void refresh(const TrvQtView& view) override;

private:
    QAbstractButton* stored_[2];
    QLineEdit* number_;
    QLabel* warning_;
    QList<QAbstractButton*> buttons_;
};

// Signature window: 196 x 132 dialog units of "System" 10.
inline constexpr int kSignWidth = 392;
inline constexpr int kSignHeight = 264;

// Window size: 273 x 53 dialog units of "MS Sans Serif" 8.
inline constexpr int kWindowWidth = 478;
inline constexpr int kWindowHeight = 86;

QStringList decodeLines(const char* cp949Lines);

}  // namespace trovik_qt
