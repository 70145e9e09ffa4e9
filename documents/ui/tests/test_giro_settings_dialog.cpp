/*
 * Checks who may edit the giro settings and what the dialog accepts. The settings live under a
 * temporary application path, so the tests start with none stored. Each test opens its own dialog
 * with a number that decides the rights: 3 only looks, 1 may save.
 */
#include "core/app_paths.h"
#include "documents/giro_settings.h"
#include "documents/ui/giro_settings_dialog.h"
#include "ui_giro_settings_dialog.h"
#include "widgets/msgbox.h"

#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sends the text as one input method commit, as a Korean keyboard does, after emptying the edit.
void TypeKorean(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(edit, &e);
}

}  // namespace

class TestGiroSettingsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() {
        // Set before a dialog opens, so no test reads or writes the settings of a real
        // installation.
        SetAppPath(dir.path());
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
    }

    void othersOnlySee() {
        GiroSettingsDialog d(3);
        QVERIFY(d.ui()->txtGiroNumber->isReadOnly());
        QVERIFY(!d.ui()->buttons->button(QDialogButtonBox::Save));
    }

    void administratorSaves() {
        GiroSettingsDialog d(1);
        d.show();
        QTest::keyClicks(d.ui()->txtGiroNumber, "123456");
        QTest::keyClicks(d.ui()->txtGiroBillerCode, "AB");
        TypeKorean(d.ui()->txtGiroBillerName, "바베상사");
        QTest::mouseClick(d.ui()->buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        QVERIFY(d.isVisible());                     // six digits are refused
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(LoadGiroSettings(), GiroSettings());
        // Added to the six digits still in the edit, which gives 1234567; the refused save had
        // stored nothing.
        QTest::keyClicks(d.ui()->txtGiroNumber, "7");
        QTest::mouseClick(d.ui()->buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(LoadGiroSettings(), (GiroSettings{"1234567", "AB", "바베상사"}));
    }
};

QTEST_MAIN(TestGiroSettingsDialog)
#include "documents/ui/tests/test_giro_settings_dialog.moc"
