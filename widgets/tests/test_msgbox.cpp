// Message boxes: fixed captions and icons, and real Yes/No buttons.
#include "widgets/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QtTest>

// Checks the dialog object that ZRSys holds in two ways. For messages and results, an answerer
// supplies the button and the tests read the caption, icon and text back from shown(). For the
// Yes/No question, a real QMessageBox is opened and a timer presses its button. The dialog is
// shared by the tests, so those that read its record clear it first, and settings are put back
// after use.
class TestMsgBox : public QObject {
    Q_OBJECT
private slots:
    void captionsAndIcons() {
        auto* dlg = ZRSys->Dlg.get();
        // The dialog outlives a test; boxes recorded earlier would shift the indexes used below.
        dlg->clearShown();
        dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        dlg->ShowError("배당폴더의 경로가 잘못 되었습니다.\r\n다시 설정해 주십시오");
        dlg->ShowInfo("작업이 성공적으로 끝났습니다");
        dlg->ErrorMsg("카드번호를 확인하십시오", "카드번호 오류");
        dlg->InfoMsg("정상승인", "개시거래");
        QCOMPARE(dlg->shown().size(), 4);
        // ShowError and ShowInfo take no caption and use fixed ones; ErrorMsg and InfoMsg take one
        // as the second argument.
        QCOMPARE(dlg->shown()[0].caption, QString("Error"));
        QCOMPARE(dlg->shown()[0].icon, QMessageBox::Critical);
        QVERIFY(dlg->shown()[0].text.contains("\r\n다시"));
        QCOMPARE(dlg->shown()[1].caption, QString("Norvalis"));
        QCOMPARE(dlg->shown()[1].icon, QMessageBox::Information);
        QCOMPARE(dlg->shown()[2].caption, QString("카드번호 오류"));
        QCOMPARE(dlg->shown()[2].icon, QMessageBox::Critical);
        QCOMPARE(dlg->shown()[3].icon, QMessageBox::Information);
        dlg->setAnswerer({});
    }

    // A result shows its message with the icon the screen gives its status,
    // and a result without a message shows nothing.
    void resultBoxes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failedIconGiven");
        QTest::addColumn<int>("icon");   // -1: no box
        QTest::newRow("notice") << int(Result::Status::Ok) << "저장하였습니다" << false << int(QMessageBox::Information);
        QTest::newRow("done, nothing to say") << int(Result::Status::Ok) << "" << false << -1;
        QTest::newRow("refused") << int(Result::Status::Refused) << "고객번호를 입력하십시오" << true
                                 << int(QMessageBox::Warning);
        QTest::newRow("user said no") << int(Result::Status::Refused) << "" << true << -1;
        // A conflict takes the same icon as a refusal, the second of the three passed in
        // resultBoxes.
        QTest::newRow("conflict") << int(Result::Status::Conflict) << "다른 곳에서 바뀌었습니다" << true
                                  << int(QMessageBox::Warning);
        QTest::newRow("failed, own icon") << int(Result::Status::Failed) << "저장하지 못했습니다" << true
                                          << int(QMessageBox::Critical);
        // Same status as the row above, but with no icons passed the default for a failure is
        // Warning, not Critical.
        QTest::newRow("failed") << int(Result::Status::Failed) << "저장하지 못했습니다" << false
                                << int(QMessageBox::Warning);
    }
    void resultBoxes() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, failedIconGiven);
        QFETCH(int, icon);
        auto* dlg = ZRSys->Dlg.get();
        dlg->clearShown();
        dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        const Result r(Result::Status(status), {text, "알림"});
        const bool done = failedIconGiven ? dlg->ShowResult(r, QMessageBox::Information, QMessageBox::Warning,
                                                            QMessageBox::Critical)
                                          : dlg->ShowResult(r);
        // Cleared before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the answerer set.
        dlg->setAnswerer({});
        // The answer follows the status, not the box: an Ok with empty text gives true though
        // nothing is shown.
        QCOMPARE(done, status == int(Result::Status::Ok));
        QCOMPARE(dlg->shown().size(), icon < 0 ? 0 : 1);
        // With no box expected the list is empty and has no element 0 to read.
        if (icon >= 0) {
            QCOMPARE(int(dlg->shown()[0].icon), icon);
            QCOMPARE(dlg->shown()[0].text, text);
            QCOMPARE(dlg->shown()[0].caption, QString("알림"));
            QCOMPARE(dlg->shown()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
    }

    // The question box is a real box: pressing its No and Yes buttons gives
    // their results.
    void confirmClicksRealButtons_data() {
        QTest::addColumn<int>("press");
        QTest::newRow("no") << int(QMessageBox::No);
        QTest::newRow("yes") << int(QMessageBox::Yes);
    }
    void confirmClicksRealButtons() {
        QFETCH(int, press);
        auto* dlg = ZRSys->Dlg.get();
        dlg->setModalOffscreen(true);
        // Started before ConfirmMsg, which does not return until the box is closed; the box's own
        // event loop runs the timer, and the click ends it.
        QTimer::singleShot(50, [press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(box->windowTitle(), QString("삭제확인"));
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(int(dlg->ConfirmMsg("삭제하시겠습니까?", "삭제확인")), press);
        dlg->setModalOffscreen(false);
    }
};

QTEST_MAIN(TestMsgBox)
#include "widgets/tests/test_msgbox.moc"
