// Start-up: the stale version file, the splash picture (present, missing),
// the transitions, and date edits in "yyyy-mm-dd" whatever the locale.
#include "core/app_paths.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "shell/tests/shell_test_support.h"
#include "testing/hostile_files.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestSplash : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        SetAppPath(dir.path());
        TSplashForm::setTimings(1, 1, 1);
    }
    void init() { AnswerBoxes(); }

    void missingPicture() {
        QDir().mkpath(dir.path() + "/temp");
        QFile stale(dir.path() + "/temp/Tollvane.dat");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("anything");
        stale.close();
        std::unique_ptr<TSplashForm> form(ShowSplash());
        QVERIFY(form);
        QVERIFY(!form->isVisible());
        QVERIFY(!QFile::exists(dir.path() + "/temp/Tollvane.dat"));
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ShownTexts().first().contains("ico/about.bmp"));
    }

    // A start picture that is a pipe is named in one warning, not waited for.
    void pictureThatIsAPipe() {
        QDir().mkpath(dir.path() + "/ico");
        QVERIFY(hostile::Make("fifo", dir.path() + "/ico/about.bmp"));
        std::unique_ptr<TSplashForm> form(ShowSplash());
        QVERIFY(!form->isVisible());
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY2(ShownTexts().first().contains("ico/about.bmp"), qPrintable(ShownTexts().first()));
        QFile::remove(dir.path() + "/ico/about.bmp");
    }

    void playsInAndOut() {
        QDir().mkpath(dir.path() + "/ico");
        QImage pic(300, 200, QImage::Format_RGB888);
        pic.fill(QColor(10, 120, 200));
        QVERIFY(pic.save(dir.path() + "/ico/about.bmp", "BMP"));
        std::unique_ptr<TSplashForm> form(ShowSplash());
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
        QVERIFY(form->isVisible());
        QCOMPARE(form->size(), QSize(300, 200));
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form->forwardStyle >= 1 && form->forwardStyle <= 150);
        QVERIFY(form->reverseStyle >= 1 && form->reverseStyle <= 150);
        QVERIFY(form->PicShow->reverse);
        QCOMPARE(form->PicShow->progress(), 0);   // played out again: the background shows
    }

    // Every effect draws the picture fully at 100 and not at all at 0.
    void effects() {
        QImage pic(120, 80, QImage::Format_RGB32);
        pic.fill(Qt::red);
        TPicShow show;
        show.resize(120, 80);
        show.setPicture(pic);
        QPalette pal = show.palette();
        pal.setColor(QPalette::Window, Qt::white);
        show.setPalette(pal);
        for (int style = 1; style <= TPicShow::effectCount(); ++style) {
            show.setStyle(style);
            show.setProgress(100);
            QImage full = show.grab().toImage();
            QCOMPARE(full.pixelColor(60, 40), QColor(Qt::red));
            QCOMPARE(full.pixelColor(1, 1), QColor(Qt::red));
            show.setProgress(0);
            QCOMPARE(show.grab().toImage().pixelColor(60, 40), QColor(Qt::white));
        }
        QCOMPARE(TPicShow::effectName(1), TPicShow::effectName(1 + TPicShow::effectCount()));
    }

    // The questions say "[예]" and "[아니요]": the buttons must read so on
    // any desktop, not "Yes" and "No".
    void koreanButtonsWhateverTheLocale() {
        QVERIFY(InstallKoreanQtTexts(*qApp));
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith("예"), qPrintable(box.button(QMessageBox::Yes)->text()));
        QVERIFY2(box.button(QMessageBox::No)->text().startsWith("아니"), qPrintable(box.button(QMessageBox::No)->text()));
        QVERIFY2(box.button(QMessageBox::Cancel)->text().startsWith("취소"),
                 qPrintable(box.button(QMessageBox::Cancel)->text()));
    }

    // The calendar of a date picker names months and days in Korean on a
    // desktop of another language, while the date text keeps its form.
    void calendarSpeaksKorean() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(InstallKoreanQtTexts(*qApp));
        ApplyDateSettings(*qApp);
        QDateEdit edit(QDate(2024, 12, 5));
        edit.setCalendarPopup(true);
        edit.show();
        QCOMPARE(edit.text(), QString("2024-12-05"));
        QCalendarWidget* calendar = edit.calendarWidget();
        QCOMPARE(calendar->locale().language(), QLocale::Korean);
        auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
        QVERIFY(month);
        QCOMPARE(month->text(), QString("12월"));
        QLocale::setDefault(QLocale::c());
    }

    void datesWhateverTheLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ApplyDateSettings(*qApp);
        QDateEdit edit(QDate(2024, 3, 5));
        edit.show();
        QCOMPARE(edit.text(), QString("2024-03-05"));
        // A format that a screen chose stays.
        QDateEdit month(QDate(2024, 3, 5));
        month.setDisplayFormat("yyyy-MM");
        month.show();
        QCOMPARE(month.text(), QString("2024-03"));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(TestSplash)
#include "shell/tests/test_splash.moc"
