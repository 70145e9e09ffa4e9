/*
 * Shows the library's sessions and messages as Qt windows, reached through the function table at
 * the end. runModal builds the window a session asks for and blocks in its event loop; the first
 * show event starts the session, whose callbacks come back as queued calls on the window. Keys and
 * clicks travel the other way, to the session, which holds the state; the signature and points
 * windows read it back through view and redraw. A session window refuses to close until
 * sessionClosed has set closing_, and finish has to run before the window is destroyed. Message
 * popups need no session, and the one progress popup lives in g_progress between calls.
 */
#include "trovik/qt/plugin/qt_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <memory>

namespace trovik_qt {

namespace {

Qt::WindowFlags dialogFlags()
{
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

// Half the window size is taken off the screen's centre, 239 and 43 pixels for 478 x 86. Without a
// primary screen the window keeps its position.
void centre(QWidget* window)
{
    window->resize(kWindowWidth, kWindowHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
    }
}

// The progress popup on show, or null. It is the state showProgress and closeProgress share.
QPointer<PopupDialog> g_progress;

// A session's window on show: topmost on a real screen, and active.
void bringToFront(QWidget* window)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
    window->activateWindow();
}

// Starts the session once the window is up (the port opened, the frame sent,
// the reader started).  The reader reaches the window through `guard` and
// posts its close through the event loop as sessionClosed().
template <class Window>
void startWhenShown(Window* window, const TrvQtSession* session, QPointer<Window>* guard)
{
    // A zero timer fires once control is back in the event loop, after the show event has been
    // handled. With the window as context object, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, window, [session, guard] {
        session->start(
            session->context,
            [](void* ctx) {
                // ctx is the address of the window's own self_ member, so the window must stay
                // alive for as long as the session may call this. The queued call makes
                // sessionClosed run in the window's thread, whichever thread reports the close.
                auto* self = static_cast<QPointer<Window>*>(ctx);
                if (*self)
                    QMetaObject::invokeMethod(self->data(), "sessionClosed", Qt::QueuedConnection);
            },
            guard);
    });
}

}  // namespace

QStringList decodeLines(const char* cp949Lines)
{
    // Whether Qt knows this code page depends on how it was built; if it doesn't, the bytes are
    // read in the system's local encoding. A null pointer counts as empty text.
    QStringDecoder decoder("windows-949");
    QString text = decoder.isValid() ? decoder.decode(QByteArray(cp949Lines ? cp949Lines : ""))
                                     : QString::fromLocal8Bit(cp949Lines ? cp949Lines : "");
    return text.split(QLatin1Char('\n'));
}

// ---- MessageButton ---------------------------------------------------------------

MessageButton::MessageButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("messageButton"));
    // Without focus the button leaves key presses to the dialog, where Escape and Enter are
    // handled.
    setFocusPolicy(Qt::NoFocus);
}

// paintEvent draws from lines_; the text of the base class is a joined copy. The repaint has to be
// asked for here, as both lines and offset may have changed.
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
    // The offset moves only the top edge, so the text starts lower but stays centred across the
    // full width. While the button is down the text shifts one pixel right and down.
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
    // Has to point at this window before the session starts, because the close callback does
    // nothing when the pointer is null.
    self_ = this;
    setModal(true);
    centre(this);
    // Must follow centre, which sets the size: before that, rect() is not yet the final window
    // area.
    button_->setGeometry(rect());
    button_->setLines(decodeLines(session->promptLines), session->topOffset);
    // A click only tells the session. The window stays up until the session answers with its
    // close.
    connect(button_, &QAbstractButton::clicked, this, [this] { session_->cancel(session_->context); });
}

void PadDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    bringToFront(this);
    // A window can be shown more than once, and a second start would run the same session twice.
    if (started_)
        return;
    started_ = true;
    startWhenShown(this, session_, &self_);
}

void PadDialog::sessionClosed()
{
    // Set before done, since closeEvent and reject turn requests away while it is false. The
    // result is Accepted however the session ended; runModal does not read it.
    closing_ = true;
    done(QDialog::Accepted);
}

// The base handler is never called, so QDialog's own reactions, reject on Escape and the default
// button on Enter, don't take place.
void PadDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        session_->cancel(session_->context);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // done is optional and may be null; cancel is called without such a test, so a session
        // must supply it.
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

// QDialog's own cancel path ends here. Until the session has closed, it is ignored and the dialog
// keeps running.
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
    // The button covers the whole popup, so a click anywhere accepts a modal one. On a progress
    // popup the click has no effect.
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

// A progress popup turns close requests away; closeProgress removes it by deleting the object
// instead.
void PopupDialog::closeEvent(QCloseEvent* event)
{
    if (modal_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// ---- SessionWindow -----------------------------------------------------------------

namespace {

// Same decoding and fallback as decodeLines, but line breaks stay in the string.
QString decodeText(const char* cp949)
{
    QStringDecoder decoder("windows-949");
    const QByteArray bytes(cp949 ? cp949 : "");
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLocal8Bit(bytes);
}

void centreSized(QWidget* window, int width, int height)
{
    window->resize(width, height);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(width / 2, height / 2));
    }
}

// The key as the session takes it, or 0.
int sessionKey(const QKeyEvent* event)
{
    // Digits become their character codes, so the 7 key gives '7'. The result 0 means the session
    // is not told about the key; F4 without Alt is such a case.
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);   // main row and numeric keypad alike
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TRV_QT_KEY_ENTER;
    case Qt::Key_Escape:
        return TRV_QT_KEY_ESCAPE;
    case Qt::Key_Backspace:
        return TRV_QT_KEY_BACKSPACE;
    case Qt::Key_F4:
        return (event->modifiers() & Qt::AltModifier) ? TRV_QT_KEY_CLOSE : 0;
    default:
        return 0;
    }
}

QPushButton* flatButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    // An auto-default button in a QDialog would react to Enter by itself, while here Enter is for
    // the session to interpret.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);   // keys go to the window
    return button;
}

}  // namespace

SessionWindow::SessionWindow(const TrvQtSession* session)
    : QDialog(nullptr, dialogFlags()), session_(session)
{
    self_ = this;
    setModal(true);
    setFocusPolicy(Qt::StrongFocus);
    // Registered during construction, when refresh is still pure virtual. That works because a
    // notification only posts a queued call, which runs from the event loop after the derived
    // window is complete.
    session_->watch(
        session_->context,
        [](void* ctx) {
            auto* guard = static_cast<QPointer<SessionWindow>*>(ctx);
            if (SessionWindow* window = guard->data())
                window->postRefresh();
        },
        &self_);
}

void SessionWindow::postRefresh()
{
    // Folds bursts into one redraw: of five changes reported before the event loop gets round to
    // it, only the first posts a call. The atomic exchange lets this be called from a thread other
    // than the window's.
    if (!refreshPosted_.exchange(true))
        QMetaObject::invokeMethod(this, "sessionChanged", Qt::QueuedConnection);
}

void SessionWindow::sessionChanged()
{
    // Cleared before the state is read: a change arriving during view then posts a new refresh.
    // Cleared afterwards, that change could go unseen.
    refreshPosted_ = false;
    TrvQtView view{};
    session_->view(session_->context, &view);
    refresh(view);
}

void SessionWindow::press(int control)
{
    session_->press(session_->context, control);
    // Redraws at once rather than waiting for the session to report a change, so the effect of the
    // click shows immediately.
    sessionChanged();
}

void SessionWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    bringToFront(this);
    setFocus();
    // Fills the window with the session's present state before the session is started. This
    // happens on each show, the start below only on the first.
    sessionChanged();
    if (started_)
        return;
    started_ = true;
    startWhenShown(this, session_, &self_);
}

void SessionWindow::sessionClosed()
{
    closing_ = true;
    done(QDialog::Accepted);
}

void SessionWindow::keyPressEvent(QKeyEvent* event)
{
    if (int key = sessionKey(event)) {
        session_->key(session_->context, key);
        // If the session has closed the window while handling the key, there is nothing left to
        // redraw.
        if (!closing_)
            sessionChanged();
    }
    event->accept();   // nothing reaches the dialog's own Enter and Escape
}

// A close request from the window system reaches the session as the same key code that sessionKey
// gives for Alt+F4. The window stays open unless the session later posts its close.
void SessionWindow::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();   // the session decides what a close request does
    session_->key(session_->context, TRV_QT_KEY_CLOSE);
}

void SessionWindow::reject()
{
    if (closing_)
        QDialog::reject();
}

void SessionWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A click anywhere drags the window, as its caption would.
        dragging_ = true;
        // The grab point relative to the window's corner, in screen coordinates because local ones
        // shift as the window moves. Grabbed at (500, 300) with the corner at (400, 250), the
        // offset is (100, 50); moving to (520, 310) puts the corner at (420, 260).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    event->accept();
}

void SessionWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
}

// Releasing any button ends the drag, even if the left one is still held.
void SessionWindow::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    event->accept();
}

// ---- the signature window ---------------------------------------------------------------

SignCanvas::SignCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signArea"));
}

// Creates the image, which is null until the first resize, and later carries the drawing over. The
// old picture keeps its place at the top left; new area is white and what no longer fits is cut
// off.
void SignCanvas::resizeEvent(QResizeEvent*)
{
    if (image_.size() == size())
        return;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter p(&image);
        p.drawImage(0, 0, image_);
    }
    image_ = image;
}

// The point is the square's top left corner, not its centre: (10, 20) blackens columns 10 to 12
// and rows 20 to 22. It is drawn into the image, and only that patch is scheduled for repainting.
// The image must exist, so a resize has to come first.
void SignCanvas::addPoint(int left, int top)
{
    QPainter p(&image_);
    p.fillRect(left, top, 3, 3, Qt::black);
    update(left, top, 3, 3);
}

void SignCanvas::clear()
{
    image_.fill(Qt::white);
    update();
}

void SignCanvas::setFrameShown(bool shown)
{
    // refresh passes the flag each time, so an unchanged value returns here without repainting the
    // canvas.
    if (frameShown_ == shown)
        return;
    frameShown_ = shown;
    update();
}

// The frame is drawn over the image and never into it, so hiding it leaves the pen trace intact.
// The rectangle is 242 x 67 and its outline covers columns 0 and 242 and rows 0 and 67, which
// leaves columns 1 to 241 and rows 1 to 66 inside.
void SignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
    if (frameShown_) {
        // The frame around the pad's 120 columns (drawn two pixels wide)
        // and 64 rows.
        p.setPen(Qt::black);
        p.drawRect(0, 0, 2 * 120 + 2, 64 + 3);
    }
}

SignWindow::SignWindow(const TrvQtSession* session) : SessionWindow(session)
{
    setObjectName(QStringLiteral("SignpadDlg"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    centreSized(this, kSignWidth, kSignHeight);

    canvas_ = new SignCanvas(this);
    canvas_->setGeometry(0, 0, kSignWidth, 140);
    prompt_ = new QLabel(this);
    prompt_->setObjectName(QStringLiteral("signPrompt"));
    prompt_->setGeometry(8, 146, kSignWidth - 16, 30);
    prompt_->setAlignment(Qt::AlignCenter);
    QFont promptFont = prompt_->font();
    promptFont.setPixelSize(15);
    promptFont.setBold(true);
    prompt_->setFont(promptFont);

    done_ = flatButton(this, QStringLiteral("싸인 완료\nEnter,숫자키[1]"), "signDone");
    reenter_ = flatButton(this, QStringLiteral("싸인 재입력\n숫자키 [2]"), "signReenter");
    cancel_ = flatButton(this, QStringLiteral("거래 취소\n숫자키 [3]"), "signCancel");
    // Three buttons and four gaps of 8 pixels fill the width: (392 - 32) / 3 = 120, with left
    // edges at 8, 136 and 264. The last ends at 384, 8 short of the edge.
    const int width = (kSignWidth - 32) / 3;
    int left = 8;
    for (QPushButton* b : {done_, reenter_, cancel_}) {
        b->setGeometry(left, 186, width, 70);
        left += width + 8;
    }
    connect(done_, &QPushButton::clicked, this, [this] { press(TRV_QT_SIGN_DONE); });
    connect(reenter_, &QPushButton::clicked, this, [this] { press(TRV_QT_SIGN_REENTER); });
    connect(cancel_, &QPushButton::clicked, this, [this] { press(TRV_QT_SIGN_CANCEL); });
}

// Applies the whole view each time instead of tracking differences, then draws the pen points that
// have gathered since the last call.
void SignWindow::refresh(const TrvQtView& view)
{
    prompt_->setText(decodeText(view.text));
    QPalette pal = prompt_->palette();
    // Read as 0xRRGGBB; any alpha bits are ignored.
    pal.setColor(QPalette::WindowText, QColor::fromRgb(view.textColour));
    prompt_->setPalette(pal);
    // In this window enabled is a bit mask with one bit for each button. PointsWindow treats the
    // same field as a plain yes or no.
    done_->setEnabled(view.enabled & TRV_QT_SIGN_DONE_BIT);
    reenter_->setEnabled(view.enabled & TRV_QT_SIGN_REENTER_BIT);
    cancel_->setEnabled(view.enabled & TRV_QT_SIGN_CANCEL_BIT);
    const std::pair<QPushButton*, int> buttons[] = {
        {done_, TRV_QT_SIGN_DONE}, {reenter_, TRV_QT_SIGN_REENTER}, {cancel_, TRV_QT_SIGN_CANCEL}};
    for (const auto& [button, control] : buttons) {
        QFont f = button->font();
        // At most one button matches, and the others are set back to normal weight, so the
        // emphasis can move between refreshes.
        f.setBold(view.emphasis == control);
        button->setFont(f);
    }
    canvas_->setFrameShown(view.frameShown != 0);
    // Room for 128 x, y pairs, the count passed to takePen. The loop ends when takePen returns 0
    // or less: 300 waiting pairs handed over in full batches come as 128, 128 and 44.
    int xy[256];
    for (int n; (n = session_->takePen(session_->context, xy, 128)) > 0;) {
        for (int i = 0; i < n; ++i) {
            // A negative x is a clear mark, not a point. Pairs must be handled in order: (-1, 0)
            // followed by (10, 20) wipes the canvas and leaves one square.
            if (xy[2 * i] < 0)
                canvas_->clear();
            else
                canvas_->addPoint(xy[2 * i], xy[2 * i + 1]);
        }
    }
}

// ---- the points window ------------------------------------------------------------------

StoredNumberButton::StoredNumberButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
    setMinimumHeight(28);
}

void StoredNumberButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), QColor(244, 244, 240));
    // Raised: white top and left, black bottom and right; sunken the reverse.
    const QColor topLeft = isDown() ? Qt::black : Qt::white;
    const QColor bottomRight = isDown() ? Qt::white : Qt::black;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // A disabled button takes its text colour from the palette, so it follows the desktop style
    // while the rest is fixed.
    p.setPen(isEnabled() ? QColor(10, 10, 10) : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

PointsWindow::PointsWindow(const TrvQtSession* session) : SessionWindow(session)
{
    setObjectName(QStringLiteral("OrvelPointDlg"));
    // Replaces the frameless flags set by the base class, so this window asks for a title bar.
    // Changing the flags hides a visible window, which is why it belongs in the constructor.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    centreSized(this, 528, 366);
    QFont base(QStringLiteral("Arial"));
    base.setPixelSize(14);
    setFont(base);
    // Wires a button to its control number and enters it in buttons_. A button added without this
    // helper would neither report clicks nor be enabled and disabled by refresh. The cast is null
    // for a StoredNumberButton, which has no auto-default setting.
    auto addButton = [this](QAbstractButton* b, int control, const char* name) {
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(false);
        connect(b, &QAbstractButton::clicked, this, [this, control] { press(control); });
        buttons_ << b;
        return b;
    };
    const QString blueTitle = QStringLiteral("QGroupBox::title { color: rgb(0, 0, 255); }");

    auto* choose = new QGroupBox(QStringLiteral("오르벨포인트 적립 번호 선택"), this);
    choose->setStyleSheet(blueTitle);
    auto* chooseLayout = new QVBoxLayout(choose);
    for (const QString& note :
         {QStringLiteral("※ 오르벨포인트 적립을 사용하실 경우 핸드폰 번호를 선택/입력 후 포인트 적립 버튼을 누르세요."),
          QStringLiteral("※ 각 카드별로 2개의 핸드폰 번호를 등록할 수 있습니다. ")}) {
        auto* label = new QLabel(note, choose);
        label->setWordWrap(true);
        QFont small = label->font();
        small.setPixelSize(12);
        label->setFont(small);
        chooseLayout->addWidget(label);
    }
    auto* user = new QGroupBox(QStringLiteral("사용자 정보"), choose);
    user->setStyleSheet(blueTitle);
    auto* userLayout = new QVBoxLayout(user);
    for (int i = 0; i < 2; ++i) {
        // The two control numbers must be consecutive, since the second is computed from the
        // first.
        stored_[i] = addButton(new StoredNumberButton(user), TRV_QT_POINTS_STORED1 + i,
                               i == 0 ? "pointsStored1" : "pointsStored2");
        userLayout->addWidget(stored_[i]);
    }
    userLayout->addWidget(addButton(new QPushButton(QStringLiteral("등록 정보 초기화"), user),
                                    TRV_QT_POINTS_RESET, "pointsReset"));
    chooseLayout->addWidget(user);
    chooseLayout->addStretch();

    auto* right = new QVBoxLayout;
    warning_ = new QLabel(QStringLiteral("유효하지 않은 번호! "), this);
    warning_->setObjectName(QStringLiteral("pointsWarning"));
    QPalette red = warning_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    warning_->setPalette(red);
    warning_->hide();
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("pointsNumber"));
    // The field only displays. Typed digits go to the window, from there to the session, and come
    // back through refresh.
    number_->setReadOnly(true);
    number_->setFocusPolicy(Qt::NoFocus);
    right->addWidget(warning_);
    right->addWidget(number_);
    auto* keypad = new QGridLayout;
    // Names, texts and control numbers share one order, row by row from the top left; reordering
    // one table means reordering the others.
    static const char* const kNames[] = {"pointsKey7", "pointsKey8", "pointsKey9", "pointsKey4",
                                         "pointsKey5", "pointsKey6", "pointsKey1", "pointsKey2",
                                         "pointsKey3", "pointsClear", "pointsKey0", "pointsBack"};
    static const char* const kTexts[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "Clear", "0", "<--"};
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kTexts[i]), this);
        b->setMinimumHeight(36);
        // For i = 4 this is "pointsKey5" with text "5" in row 1, column 1; for i = 10 it is the 0
        // key in row 3, column 1.
        keypad->addWidget(addButton(b, TRV_QT_POINTS_KEYPAD_FIRST + i, kNames[i]), i / 3, i % 3);
    }
    right->addLayout(keypad);
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(choose, 3);
    top->addLayout(right, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(addButton(new QPushButton(QStringLiteral("사용 안함"), this), TRV_QT_POINTS_NOT_USED,
                                "pointsNotUsed"));
    bottom->addWidget(addButton(new QPushButton(QStringLiteral("휴대폰번호\n없이 로또발급"), this),
                                TRV_QT_POINTS_LOTTERY, "pointsLottery"));
    bottom->addWidget(addButton(new QPushButton(QStringLiteral("적립+로또"), this), TRV_QT_POINTS_ACCRUE,
                                "pointsAccrue"));
    // Installing this layout on the window ties the others together: boxes created without a
    // parent belong to the layout they are added to.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

void PointsWindow::refresh(const TrvQtView& view)
{
    const QString number = decodeText(view.text);
    // The text is set only when it differs, so refreshes for other reasons leave the field alone.
    if (number_->text() != number) {
        number_->setText(number);
        number_->setCursorPosition(int(number.size()));
    }
    warning_->setVisible(view.warningShown != 0);
    for (int i = 0; i < 2; ++i)
        stored_[i]->setText(decodeText(view.stored[i]));
    // One flag switches the keypad, the stored numbers and the bottom row together.
    for (QAbstractButton* b : buttons_)
        b->setEnabled(view.enabled != 0);
}

}  // namespace trovik_qt

// ---- the plugin's C interface -----------------------------------------------------------

namespace {

using namespace trovik_qt;

// Returns 1 only if the process has a full QApplication, not merely a QCoreApplication, and the
// caller is in its thread, because widgets must be used from there.
int usable()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread() ? 1 : 0;
}

void runModal(const TrvQtSession* session)
{
    // The window outlives the session's reader: finish joins it first.
    std::unique_ptr<QDialog> dialog;
    // Any window value other than sign or points gets the pad prompt.
    if (session->window == TRV_QT_WINDOW_SIGN)
        dialog = std::make_unique<SignWindow>(session);
    else if (session->window == TRV_QT_WINDOW_POINTS)
        dialog = std::make_unique<PointsWindow>(session);
    else
        dialog = std::make_unique<PadDialog>(session);
    // Blocks until sessionClosed ends the dialog. finish comes next, while the window still
    // exists, because the callbacks hold the address of its self_; the window is destroyed when
    // the function returns.
    dialog->exec();
    dialog->hide();
    session->finish(session->context);
}

void showMessage(const char* lines, int topOffset)
{
    PopupDialog popup(decodeLines(lines), topOffset, true);
    popup.exec();
}

void showProgress(const char* lines, int topOffset)
{
    // While a popup is up, a further call is ignored and its text dropped. To show new text,
    // closeProgress has to come first.
    if (g_progress)
        return;
    g_progress = new PopupDialog(decodeLines(lines), topOffset, false);
    g_progress->setAttribute(Qt::WA_DeleteOnClose, false);
    // Returns at once, unlike showMessage. The popup is painted as the application's event loop
    // runs.
    g_progress->show();
}

// May be called with no popup on show, as deleting a null pointer does nothing.
void closeProgress()
{
    delete g_progress.data();
    g_progress.clear();
}

// Filled by position, so the order must match the fields of TrvQtApi.
const TrvQtApi kApi = {TRV_QT_API_VERSION, usable, runModal, showMessage, showProgress, closeProgress};

}  // namespace

// C linkage and default visibility keep the symbol findable by its plain name. The table is
// static: the caller must not free it, and it is valid while the plugin stays loaded.
extern "C" __attribute__((visibility("default"))) const TrvQtApi* trovik_qt_api(void)
{
    return &kApi;
}
