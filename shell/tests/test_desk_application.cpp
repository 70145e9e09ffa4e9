// An exception that a handler lets through reaches the application object:
// the clerk sees its message, the desk's log has it, and the desk goes on.
#include "core/app_paths.h"
#include "core/db.h"
#include "shell/desk_application.h"
#include "widgets/msgbox.h"

#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <stdexcept>

namespace {

class Thrower : public QObject {
public:
    std::function<void()> act;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            act();
        return QObject::event(e);
    }
};

}  // namespace

class TestDeskApplication : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    QVector<ShownBox> boxes;

private slots:
    void initTestCase() {
        SetAppPath(home.path());
        ZRSys->Dlg->setAnswerer([this](const ShownBox& b) {
            boxes << b;
            return QMessageBox::Ok;
        });
    }
    void init() { boxes.clear(); }

    // Thrown from an event handler and from a queued slot: one box each with
    // the message (a data-server error in its own words, anything else as a
    // general message), one log line each, and the loop goes on.
    void exceptionsEndAtTheEventLoop_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("data-server error") << 0 << "같은 값의 자료가 이미 있습니다.";
        QTest::newRow("lost connection") << 1 << "데이터 서버와의 연결이 끊어졌습니다.";
        QTest::newRow("other failure") << 2 << "작업 중 오류가 생겨 그 작업을 마치지 못했습니다.";
    }
    void exceptionsEndAtTheEventLoop() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        auto fail = [kind, shown] {
            if (kind == 0)
                throw DbError(shown, "23505");
            if (kind == 1)
                throw DbError(shown, DbError::LostConnectionState());
            throw std::runtime_error("vector::_M_range_check");
        };
        Thrower target;
        target.act = fail;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);
        QMetaObject::invokeMethod(&target, fail, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.size(), 2);
        for (const ShownBox& b : boxes) {
            QCOMPARE(b.text, shown);
            QCOMPARE(b.caption, QString("Error"));
        }
        QFile log(home.filePath("vave.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(kind == 2 ? QString("vector::_M_range_check") : shown), qPrintable(logged));
    }

    // The desk's date fields take a typed date wherever the cursor stands.
    void dateFieldsTakeTypedDates() {
        QDateEdit field(QDate(2026, 12, 1));
        field.setDisplayFormat("yyyy-MM-dd");
        field.setCalendarPopup(true);
        field.show();
        QApplication::setActiveWindow(&field);
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(&field, "2025-07-09");
        QCOMPARE(field.date(), QDate(2025, 7, 9));
    }
};

int main(int argc, char** argv) {
    TDeskApplication app(argc, argv);
    TestDeskApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell/tests/test_desk_application.moc"
