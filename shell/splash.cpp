/*
 * Plays the start picture in and out and leaves its window to the caller. ShowSplash loads the
 * picture, places the form and calls TPicShow::execute, which advances progress_ frame by frame
 * while paintEvent turns it into a clip region. At 100 the progressed signal reaches
 * PicShowProgress, which picks a new style, sets reverse and holds the picture; the first run then
 * ends and ShowSplash starts a second one back to 0. The waits run a nested event loop, so timers
 * and other events are still handled during the call.
 */
#include "shell/splash.h"

#include "core/app_paths.h"
#include "core/safe_files.h"
#include "shell/startup.h"
#include "widgets/msgbox.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

// Shared by all splash forms. The frame delay is copied when a form is built, so a later change
// does not reach it; the other two are read when the wait begins.
int g_frameDelay = 30;
int g_hold = 2000;
int g_end = 500;

void waitMs(int ms) {
    // Without a wait the pending events are still handled once, so painting goes on with all times
    // set to zero.
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Keys and clicks are held back until a later event loop takes them, so the user cannot act on
    // the program in the middle of the animation.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The order must match the cases in paintEvent; the last entry is its default case.
const char* const kEffects[] = {
    "fade",        "wipe right",  "wipe down",   "wipe left",  "wipe up",
    "box out",     "blinds h",    "blinds v",    "circle",     "checkerboard",
    "split v",     "split h",
};
constexpr int kEffectCount = int(sizeof kEffects / sizeof kEffects[0]);

}  // namespace

// ------------------------------------------------------------ TPicShow

TPicShow::TPicShow(QWidget* parent) : QWidget(parent) {
    setObjectName("PicShow");
    // paintEvent covers the whole widget itself, so Qt need not erase it first, which would
    // flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    delay = g_frameDelay;
}

int TPicShow::effectCount() { return kEffectCount; }

QString TPicShow::effectName(int style) {
    // Style 1 gives entry 0, 12 gives 11 and 13 starts again at 0. Adding the count keeps the
    // index valid for style 0 and below, where the remainder is negative.
    return kEffects[((style - 1) % kEffectCount + kEffectCount) % kEffectCount];
}

void TPicShow::setProgress(int percent) {
    // The clamp lets a run land exactly on its end: with step 6, 96 is followed by 100, not 102.
    // execute compares for equality and relies on this.
    progress_ = std::clamp(percent, 0, 100);
    // repaint draws at once, whereas update would only queue the frame.
    repaint();
}

void TPicShow::execute() {
    busy_ = true;
    // Fixed for the whole run. When the handler sets reverse at 100, the loop still ends because
    // progress_ equals this target; the way back needs another call.
    const int target = reverse ? 0 : 100;
    while (progress_ != target) {
        const int next = reverse ? progress_ - step : progress_ + step;
        setProgress(next);
        emit progressed(progress_);
        if (!isVisible())
            break;
        // The handler may have turned the run round.
        const int goal = reverse ? 0 : 100;
        // Leaves without the wait after the last frame.
        if (progress_ == goal)
            break;
        waitMs(delay);
    }
    busy_ = false;
}

void TPicShow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    if (!background_.isNull())
        p.drawPixmap(r, background_);
    else
        p.fillRect(r, palette().color(QPalette::Window));
    // At 0 percent only the background is seen, which is how the splash begins and ends.
    if (picture_.isNull() || progress_ <= 0)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);   // fine stretching
    const double t = progress_ / 100.0;
    const int w = r.width(), h = r.height();
    QRegion clip;
    const int effect = ((style_ - 1) % kEffectCount + kEffectCount) % kEffectCount;
    switch (effect) {
    case 0:
        p.setOpacity(t);
        clip = QRegion(r);
        break;
    case 1:
        clip = QRegion(0, 0, int(w * t), h);
        break;
    case 2:
        clip = QRegion(0, 0, w, int(h * t));
        break;
    case 3:
        // Anchored at the right edge: 480 wide at 25 percent gives x 360 and width 120.
        clip = QRegion(w - int(w * t), 0, int(w * t), h);
        break;
    case 4:
        clip = QRegion(0, h - int(h * t), w, int(h * t));
        break;
    case 5: {
        const int bw = int(w * t), bh = int(h * t);
        clip = QRegion((w - bw) / 2, (h - bh) / 2, bw, bh);
        break;
    }
    case 6:
        // Strips of 20 pixels open together. Rounding up shows something from the first frame: 6
        // percent is 1.2, drawn as 2 pixels.
        for (int y = 0; y < h; y += 20)
            clip += QRegion(0, y, w, int(std::ceil(20 * t)));
        break;
    case 7:
        for (int x = 0; x < w; x += 20)
            clip += QRegion(x, 0, int(std::ceil(20 * t)), h);
        break;
    case 8: {
        // Half the diagonal, so that the full circle reaches the corners: about 283 for 480 x 300.
        const int radius = int(std::hypot(w, h) / 2 * t);
        clip = QRegion(w / 2 - radius, h / 2 - radius, 2 * radius, 2 * radius, QRegion::Ellipse);
        break;
    }
    case 9: {
        const int cell = 40;
        for (int y = 0, row = 0; y < h; y += cell, ++row)
            for (int x = 0, col = 0; x < w; x += cell, ++col) {
                // Half the squares first, the other half in the second half.
                const double local = ((row + col) % 2 == 0) ? t * 2 : t * 2 - 1;
                // At 25 percent the even squares are 20 pixels wide and the odd ones 0; at 75
                // percent the even ones are full and the odd ones 20.
                const int cw = int(cell * std::clamp(local, 0.0, 1.0));
                clip += QRegion(x, y, cw, cell);
            }
        break;
    }
    case 10: {
        const int half = int(w / 2.0 * t);
        clip = QRegion(w / 2 - half, 0, 2 * half, h);
        break;
    }
    default: {
        const int half = int(h / 2.0 * t);
        clip = QRegion(0, h / 2 - half, w, 2 * half);
        break;
    }
    }
    // Set only now, so that the background above was drawn unclipped.
    p.setClipRegion(clip);
    p.drawImage(r, picture_);
}

// ------------------------------------------------------------ TSplashForm

void TSplashForm::setTimings(int frameDelay, int hold, int end) {
    g_frameDelay = frameDelay;
    g_hold = hold;
    g_end = end;
}
int TSplashForm::holdMs() { return g_hold; }
int TSplashForm::endMs() { return g_end; }

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashForm");
    PicShow = new TPicShow(this);
    PicShow->step = 6;
    PicShow->delay = g_frameDelay;
    connect(PicShow, &TPicShow::progressed, this, &TSplashForm::PicShowProgress);
}

TSplashForm::~TSplashForm() { PicShow->setPicture(QImage()); }

void TSplashForm::PicShowProgress(int percent) {
    // The check of reverse makes the turn happen once per form, as nothing here sets it back.
    if (percent != 100 || PicShow->reverse)
        return;
    // The upper bound is exclusive, so this draws 1 to 150.
    reverseStyle = QRandomGenerator::global()->bounded(1, 151);
    PicShow->setStyle(reverseStyle);
    PicShow->reverse = true;
    // This wait runs inside the signal, so execute stands still with the full picture on the
    // screen.
    waitMs(g_hold);
}

void DeleteStaleVersionFile() {
    const QString stale = AppPath() + "temp/Tollvane.dat";
    if (QFileInfo::exists(stale))
        QFile::remove(stale);
}

TSplashForm* ShowSplash() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ApplyDateSettings(*app);
        InstallKoreanQtTexts(*app);
    }
    auto* form = new TSplashForm;
    SetApplicationTitle();
    DeleteStaleVersionFile();

    const QString file = AppPath() + "ico/about.bmp";
    files::FileRead bytes = files::ReadFile(file, files::kPictureBytes);
    // A missing file goes on to the image reader, whose error text is then shown; other read
    // failures carry their own message.
    if (!bytes.ok() && bytes.status != files::ReadStatus::Missing) {
        ZRSys->Dlg->Warning(bytes.message);
        return form;
    }
    // The buffer reads from bytes.bytes without copying it, so both must outlive the reader.
    QBuffer buffer(&bytes.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    if (bytes.ok())
        reader.setDevice(&buffer);
    else
        reader.setFileName(file);   // missing: the reader says so
    const QImage picture = reader.read();
    if (picture.isNull()) {
        ZRSys->Dlg->Warning(QString("시작 그림을 읽을 수 없습니다: %1 (%2)").arg(file, reader.errorString()));
        return form;
    }
    form->PicShow->setPicture(picture);
    form->setFixedSize(picture.size());
    form->PicShow->setGeometry(0, 0, picture.width(), picture.height());

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int left = area.x() + (area.width() - form->width()) / 2;
    const int top = area.y() + (area.height() - form->height()) / 2;
    form->move(left, top);

    // What the splash covers, so that it looks like the desktop while the
    // picture is not shown.
    QPixmap behind;
    // grabWindow counts from the screen's own corner, hence the subtraction. It must run before
    // show, or it would capture the splash itself.
    if (screen)
        behind = screen->grabWindow(0, left - area.x(), top - area.y(), form->width(), form->height());
    // Fallback colour for paintEvent when no usable capture exists: the picture's top left pixel.
    QColor colour = picture.pixelColor(0, 0);
    if (!behind.isNull() && behind.size() == form->size()) {
        form->PicShow->setBackground(behind);
        colour = behind.toImage().pixelColor(0, 0);
    }
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, colour);
    form->setPalette(pal);
    form->PicShow->setPalette(pal);

    form->show();
    form->repaint();
    QCoreApplication::processEvents();

    form->forwardStyle = QRandomGenerator::global()->bounded(1, 151);
    form->PicShow->setStyle(form->forwardStyle);
    form->PicShow->execute();   // forward, then (turned round at 100) backward
    // Plays the way back only if the first run was turned round; a run broken off before 100
    // leaves reverse unset.
    if (form->PicShow->reverse && form->PicShow->progress() > 0)
        form->PicShow->execute();
    waitMs(g_end);
    return form;
}
