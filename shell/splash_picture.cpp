// Draws the splash picture ico/about.bmp at build time.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

// Takes the output path as its one argument. Exit code 2 means wrong arguments, 1 that the file
// could not be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <about.bmp>\n", argv[0]);
        return 2;
    }
    // Must be set before QGuiApplication is built, which picks its platform then; this way a build
    // machine needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int w = 480, h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, QColor("#1d3557"));
    bg.setColorAt(1, QColor("#2a7f8f"));
    p.fillRect(img.rect(), bg);
    // A few soft rings as decoration.
    p.setPen(Qt::NoPen);
    // Radii 200, 164, 128, 92 and 56 around one centre near the top right. The discs overlap, so
    // the faint white adds up towards the middle.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 14 + i * 3));
        p.drawEllipse(QPointF(w - 60, 40), 200 - i * 36, 200 - i * 36);
    }
    // Instalment bars.
    for (int i = 0; i < 8; ++i) {
        // Heights grow from 18 to 81 and the opacity from 90 to 230; subtracting bh from 250 keeps
        // all bars on one base line.
        const int bh = 18 + i * 9;
        p.setBrush(QColor(255, 209, 102, 90 + i * 20));
        p.drawRoundedRect(QRectF(36 + i * 22, 250 - bh, 14, bh), 3, 3);
    }
    QFont title("NanumGothic");
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 70, w, 60), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8("고객 관리 3.0"));
    QFont sub("NanumGothic");
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor("#e6f1f3"));
    p.drawText(QRect(0, 130, w, 30), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromUtf8("할부 판매 · 수금 · 고객 관리"));
    QFont small("NanumGothic");
    small.setPixelSize(12);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(small);
    p.setPen(QColor("#ffd166"));
    // The narrower box leaves a margin of 24 pixels at the right edge.
    p.drawText(QRect(0, 262, w - 24, 24), Qt::AlignRight | Qt::AlignVCenter, "VAVE  ·  CMS SYSTEM");
    // Painting has to end before the image is converted and saved.
    p.end();
    if (!img.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
