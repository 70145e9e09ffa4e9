#include "trovik/qt/plugin/qt_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

namespace trovik_qt {

namespace {

Qt::WindowFlags dialogFlags()
{
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

void centre(QWidget* window)
{
    window->resize(kWindowWidth, kWindowHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
    }
}

QPointer<PopupDialog> g_progress;

}  // namespace

QStringList decodeLines(const char* cp949Lines)
{
    QStringDecoder decoder("windows-949");
    QString text = decoder.isValid() ? decoder.decode(QByteArray(cp949Lines ? cp949Lines : ""))
                                     : QString::fromLocal8Bit(cp949Lines ? cp949Lines : "");
    return text.split(QLatin1Char('\n'));
}

// ---- MessageButton ---------------------------------------------------------------

MessageButton::MessageButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("messageButton"));
    setFocusPolicy(Qt::NoFocus);
}

void MessageButton::setLines(const QStringList& lines, int topOffset)
{
    lines_ = lines;
    topOffset_ = topOffset;
    setText(lines.join(QLatin1Char('\n')));
    update();
}

void MessageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    QFont font(QStringLiteral("굴림체"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(palette().color(QPalette::ButtonText));
    QRect textRect = rect().adjusted(0, topOffset_, 0, 0);
    if (isDown())
        textRect.translate(1, 1);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, lines_.join(QLatin1Char('\n')));
}

// ---- PadDialog ---------------------------------------------------------------------

PadDialog::PadDialog(const TrvQtSession* session)
    : QDialog(nullptr, dialogFlags()), session_(session), button_(new MessageButton(this))
{
    setObjectName(QStringLiteral("SignpadInputDlg"));
    self_ = this;
    setModal(true);
    centre(this);
    button_->setGeometry(rect());
    button_->setLines(decodeLines(session->promptLines), session->topOffset);
    connect(button_, &QAbstractButton::clicked, this, [this] { session_->cancel(session_->context); });
}

void PadDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();   // topmost on a real screen
    activateWindow();
    if (started_)
        return;
    started_ = true;
    // Start once the window is up: open the port, send the frame, start the
    // reader.  The reader posts the close through the event loop.
    QTimer::singleShot(0, this, [this] {
        session_->start(
            session_->context,
            [](void* ctx) {
                auto* guard = static_cast<QPointer<PadDialog>*>(ctx);
                if (*guard)
                    QMetaObject::invokeMethod(guard->data(), "sessionClosed", Qt::QueuedConnection);
            },
            &self_);
    });
}

void PadDialog::sessionClosed()
{
    closing_ = true;
    done(QDialog::Accepted);
}

void PadDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        session_->cancel(session_->context);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (session_->done)
            session_->done(session_->context);   // nothing for the pad input
        break;
    default:
        break;   // everything else is swallowed
    }
    event->accept();
}

void PadDialog::closeEvent(QCloseEvent* event)
{
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();   // Alt+F4 and the like: only the session closes it
}

void PadDialog::reject()
{
    if (closing_)
        QDialog::reject();
}

// ---- PopupDialog -------------------------------------------------------------------

PopupDialog::PopupDialog(const QStringList& lines, int topOffset, bool modal)
    : QDialog(nullptr, dialogFlags()), button_(new MessageButton(this)), modal_(modal)
{
    setObjectName(QStringLiteral("MessagePopupDlg"));
    setModal(modal);
    centre(this);
    button_->setGeometry(rect());
    button_->setLines(lines, topOffset);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (modal_)
            accept();
    });
}

void PopupDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && modal_)
        accept();
    event->accept();   // Enter is swallowed; Escape does nothing to a progress popup
}

void PopupDialog::closeEvent(QCloseEvent* event)
{
    if (modal_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

}  // namespace trovik_qt

// ---- the plugin's C interface -----------------------------------------------------------

namespace {

using namespace trovik_qt;

int usable()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread() ? 1 : 0;
}

void runModal(const TrvQtSession* session)
{
    // The window outlives the session's reader: finish joins it first.
    PadDialog dialog(session);
    dialog.exec();
    dialog.hide();
    session->finish(session->context);
}

void showMessage(const char* lines, int topOffset)
{
    PopupDialog popup(decodeLines(lines), topOffset, true);
    popup.exec();
}

void showProgress(const char* lines, int topOffset)
{
    if (g_progress)
        return;
    g_progress = new PopupDialog(decodeLines(lines), topOffset, false);
    g_progress->setAttribute(Qt::WA_DeleteOnClose, false);
    g_progress->show();
}

void closeProgress()
{
    delete g_progress.data();
    g_progress.clear();
}

const TrvQtApi kApi = {TRV_QT_API_VERSION, usable, runModal, showMessage, showProgress, closeProgress};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TrvQtApi* trovik_qt_api(void)
{
    return &kApi;
}
