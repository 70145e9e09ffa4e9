/*
 * Prints giro slips and keeps one electronic notice in notice_, which a print run replaces whole
 * and the hand buttons build in steps: start, add, save. Both ways end in saveNotice(), which
 * writes the file to temp first and then offers a copy elsewhere. After a change showNotice()
 * brings the two text fields in line with notice_. Database errors are caught in the click
 * handlers and shown there.
 */
#include "documents/ui/giro_tab.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "documents/giro_settings.h"
#include "documents/giro_slips.h"
#include "ui_giro_tab.h"
#include "print/print_output.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

GiroSlipTab::GiroSlipTab(DbConnection& db, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::GiroSlipTab>()), db_(db), outputFactory_(PreviewOutputFactory()) {
    ui_->setupUi(this);
    setObjectName("tsGiro");
    // The values go in by position; the three radio buttons share a type, so a swapped pair would
    // still compile and pick the wrong mode.
    lumpSum_ = {ui_->dtgiroPost, ui_->gbGiro, ui_->rbgiroStatic, ui_->rbgiroHalin, ui_->rbgiroOnce,
                ui_->txtgiroMoney, ui_->segiroRatio};
    // Needs the control pointers assigned just above, since it sets the date and connects the
    // amount field through them.
    lumpSum_.prepare();
    connectControls();
    saveAs_ = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("전자수납 고지DB 저장"), proposed,
                                            QStringLiteral("텍스트 파일(*.txt)"));
    };
}

GiroSlipTab::~GiroSlipTab() = default;

void GiroSlipTab::connectControls() {
    // The list is fetched at the click, so the run sees the customers of that moment; without a
    // provider it gets an empty list.
    connect(ui_->btngiroPrint, &QPushButton::clicked, this,
            [this] { btngiroPrintClick(activeList_ ? activeList_() : ActiveCustomerList()); });
    connect(ui_->btnNewGDB, &QPushButton::clicked, this, &GiroSlipTab::btnNewGDBClick);
    connect(ui_->btnAddGDB, &QPushButton::clicked, this, &GiroSlipTab::btnAddGDBClick);
    connect(ui_->btnSaveGDB, &QPushButton::clicked, this, &GiroSlipTab::btnSaveGDBClick);
}

void GiroSlipTab::setShownCustomer(const QString& number) { shown_ = number.trimmed(); }
void GiroSlipTab::setPrintOffsets(const PrintOffsets& offsets) { offsets_ = offsets; }
void GiroSlipTab::setUserCode(const QString& code) { userCode_ = code.trimmed(); }
void GiroSlipTab::setActiveListProvider(std::function<ActiveCustomerList()> provider) {
    activeList_ = std::move(provider);
}
void GiroSlipTab::setCompanyLines(const QStringList& lines) {
    ui_->cbgiroZasa->clear();
    ui_->cbgiroZasa->addItems(lines);
}

void GiroSlipTab::showNotice() {
    ui_->txtGiroBand->setPlainText(notice_.displayText());
    ui_->txtGiro->setText(notice_.lastScanLine());
}

void GiroSlipTab::btngiroPrintClick(const ActiveCustomerList& list) {
    const SlipRunRequest request =
        MakeSlipRunRequest(ui_->cbgiroOnlySelPrint->isChecked(), shown_, list, lumpSum_.choice(), offsets_);
    GiroRun run;
    QString message;
    try {
        if (!PrepareGiroRun(db_, request, LoadGiroSettings(), &run, &message)) {
            ZRSys->Dlg->Warning(message);
            return;
        }
        // From here on the hand buttons are off, even if the output then fails. btnNewGDBClick()
        // turns adding on again, and btnAddGDBClick() saving.
        ui_->btnAddGDB->setEnabled(false);
        ui_->btnSaveGDB->setEnabled(false);
        if (!PrintPreparedRun(db_, outputFactory_, this, run.document, run.log))
            return;
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    // Taken over only after the run has finished, so a refused or failed run leaves the earlier
    // notice in place.
    notice_ = run.notice;
    showNotice();
    saveNotice();
}

void GiroSlipTab::btnNewGDBClick() {
    const GiroSettings settings = LoadGiroSettings();
    // An empty text means the settings are valid. Otherwise the reason is added to the warning and
    // the current notice is not restarted.
    const QString problem = ValidateGiroSettings(settings);
    if (!problem.isEmpty()) {
        ZRSys->Dlg->Warning(QStringLiteral("지로 설정을 관리자가 먼저 입력해야 합니다. ") + problem);
        return;
    }
    notice_.start(Today(), settings);
    showNotice();
    ui_->btnAddGDB->setEnabled(true);
}

void GiroSlipTab::btnAddGDBClick() {
    ui_->btnSaveGDB->setEnabled(true);
    // A number made of dashes alone, such as "-", counts as no customer. The test works on a copy
    // because remove() changes the string in place.
    if (QString(shown_).remove('-').isEmpty())
        return;
    QString message;
    try {
        auto customer = LoadSlipCustomer(db_, shown_);
        if (!customer)
            return;
        if (!AddHandNoticeSlips(notice_, HandNoticeSlips(*customer, lumpSum_.deadline->date()), &message)) {
            ZRSys->Dlg->Warning(message);
            return;
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    showNotice();
}

void GiroSlipTab::btnSaveGDBClick() {
    if (notice_.state() == GiroNotice::State::NotStarted) {
        ZRSys->Dlg->Warning(QStringLiteral("먼저 '새로하기'로 고지DB를 시작하십시오."));
        return;
    }
    notice_.complete();
    showNotice();
    saveNotice();
}

bool GiroSlipTab::saveNotice() {
    const QString folder = AppPath() + "temp";
    const QString name = GiroNoticeFileName(notice_.noticeDate(), userCode_);
    const QString path = QDir(folder).filePath(name);
    bool replace = false;
    // The question comes before anything is written, so Cancel leaves the disk as it is. Yes sets
    // replace; No leaves it false, and the name given to the earlier file comes back in kept.
    if (GiroNoticeFileDiffers(path, notice_.bytes())) {
        const auto answer = ZRSys->Dlg->ConfirmMsg(
            QStringLiteral("같은 이름의 고지DB 파일이 있습니다: %1\n바꾸시겠습니까?\n"
                           "(아니요: 이전 파일은 번호를 붙여 보관합니다)")
                .arg(name),
            TZRDlgUtils::AppCaption(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        replace = answer == QMessageBox::Yes;
    }
    QString kept, error;
    if (!SaveGiroNoticeFile(folder, name, notice_.bytes(), replace, &kept, &error)) {
        ZRSys->Dlg->ShowError(error);
        return false;
    }
    // Set before the copy is offered, so lastNoticePath() names the file in temp even when writing
    // the copy fails.
    lastNoticePath_ = path;
    if (!kept.isEmpty())
        ZRSys->Dlg->ShowInfo(QStringLiteral("이전 고지DB 파일은 %1(으)로 보관했습니다.").arg(QFileInfo(kept).fileName()));
    const QString chosen = saveAs_ ? saveAs_(path) : QString();
    // An empty answer means the dialog was cancelled, and the same absolute path means the file is
    // already there. Both count as success because the temp file has been written.
    if (chosen.isEmpty() || QFileInfo(chosen).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return true;
    if (!files::WritePrivateFile(chosen, notice_.bytes())) {
        ZRSys->Dlg->ShowError(QStringLiteral("고지DB 파일을 쓸 수 없습니다: ") + chosen);
        return false;
    }
    return true;
}
