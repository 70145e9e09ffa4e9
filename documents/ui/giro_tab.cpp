#include "documents/ui/giro_tab.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "documents/giro_settings.h"
#include "documents/giro_slips.h"
#include "print/print_output.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

GiroSlipTab::GiroSlipTab(DbConnection& db, QWidget* parent)
    : QWidget(parent), db_(db), outputFactory_(PreviewOutputFactory()) {
    build();
    saveAs_ = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("전자수납 고지DB 저장"), proposed,
                                            QStringLiteral("텍스트 파일(*.txt)"));
    };
}

void GiroSlipTab::build() {
    setObjectName("tsGiro");
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    btngiroPrint = new QPushButton(QStringLiteral("인 쇄"), this);
    btngiroPrint->setObjectName("btngiroPrint");
    cbgiroOnlySelPrint = new QCheckBox(QStringLiteral("선택된 고객만 인쇄하기"), this);
    cbgiroOnlySelPrint->setObjectName("cbgiroOnlySelPrint");
    cbgiroOnlySelPrint->setChecked(true);
    left->addWidget(btngiroPrint);
    left->addWidget(cbgiroOnlySelPrint);
    left->addWidget(lumpSum.build(this, {"dtgiroPost", "gbGiro", "rbgiroStatic", "rbgiroHalin", "rbgiroOnce",
                                         "txtgiroMoney", "segiroRatio"}));
    left->addWidget(new QLabel(QStringLiteral("자사 설정"), this));
    cbgiroZasa = new QComboBox(this);
    cbgiroZasa->setObjectName("cbgiroZasa");
    left->addWidget(cbgiroZasa);
    left->addWidget(new QLabel(QStringLiteral("일시불 Read Band"), this));
    txtGiro = new QLineEdit(this);
    txtGiro->setObjectName("txtGiro");
    txtGiro->setReadOnly(true);
    QFont ocr("OCR B");
    ocr.setPointSize(10);
    txtGiro->setFont(ocr);
    left->addWidget(txtGiro);
    left->addStretch();

    auto* notice = new QGroupBox(QStringLiteral("전자수납 고지DB"), this);
    auto* n = new QGridLayout(notice);
    btnNewGDB = new QPushButton(QStringLiteral("새로하기"), notice);
    btnNewGDB->setObjectName("btnNewGDB");
    btnNewGDB->setToolTip(QStringLiteral("고지DB 작성 시작"));
    btnAddGDB = new QPushButton(QStringLiteral("추가하기"), notice);
    btnAddGDB->setObjectName("btnAddGDB");
    btnAddGDB->setToolTip(QStringLiteral("조회된 한 고객을 DB에 추가하기"));
    btnAddGDB->setEnabled(false);
    btnSaveGDB = new QPushButton(QStringLiteral("고지DB저장"), notice);
    btnSaveGDB->setObjectName("btnSaveGDB");
    btnSaveGDB->setToolTip(QStringLiteral("전자수납 고지DB 저장"));
    btnSaveGDB->setEnabled(false);
    txtGiroBand = new QPlainTextEdit(notice);
    txtGiroBand->setObjectName("txtGiroBand");
    txtGiroBand->setReadOnly(true);
    txtGiroBand->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtGiroBand->setToolTip(QStringLiteral("전자수납 서비스 고지를 위한 고지DB"));
    n->addWidget(btnNewGDB, 0, 0);
    n->addWidget(btnAddGDB, 0, 1);
    n->addWidget(btnSaveGDB, 0, 2);
    n->addWidget(txtGiroBand, 1, 0, 1, 3);
    grid->addLayout(left, 0, 0);
    grid->addWidget(notice, 0, 1);
    grid->setColumnStretch(1, 1);

    connect(btngiroPrint, &QPushButton::clicked, this,
            [this] { btngiroPrintClick(activeList_ ? activeList_() : ActiveCustomerList()); });
    connect(btnNewGDB, &QPushButton::clicked, this, &GiroSlipTab::btnNewGDBClick);
    connect(btnAddGDB, &QPushButton::clicked, this, &GiroSlipTab::btnAddGDBClick);
    connect(btnSaveGDB, &QPushButton::clicked, this, &GiroSlipTab::btnSaveGDBClick);
}

void GiroSlipTab::setShownCustomer(const QString& number) { shown_ = number.trimmed(); }
void GiroSlipTab::setPrintOffsets(const PrintOffsets& offsets) { offsets_ = offsets; }
void GiroSlipTab::setUserCode(const QString& code) { userCode_ = code.trimmed(); }
void GiroSlipTab::setActiveListProvider(std::function<ActiveCustomerList()> provider) {
    activeList_ = std::move(provider);
}
void GiroSlipTab::setCompanyLines(const QStringList& lines) {
    cbgiroZasa->clear();
    cbgiroZasa->addItems(lines);
}

void GiroSlipTab::showNotice() {
    txtGiroBand->setPlainText(notice_.displayText());
    txtGiro->setText(notice_.lastScanLine());
}

void GiroSlipTab::btngiroPrintClick(const ActiveCustomerList& list) {
    SlipRunRequest request;
    request.shownCustomerOnly = cbgiroOnlySelPrint->isChecked();
    request.customers = RunCustomers(request.shownCustomerOnly, shown_, list);
    request.lumpSum = lumpSum.choice();
    request.offsets = offsets_;
    request.today = Today();
    GiroRun run;
    QString message;
    try {
        if (!PrepareGiroRun(db_, request, LoadGiroSettings(), &run, &message)) {
            ZRSys->Dlg->Warning(message);
            return;
        }
        btnAddGDB->setEnabled(false);
        btnSaveGDB->setEnabled(false);
        auto output = outputFactory_(this);
        if (!FinishSlipRun(db_, *output, run.document, run.log, &message)) {
            if (!message.isEmpty())
                ZRSys->Dlg->ShowError(message);
            return;
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    notice_ = run.notice;
    showNotice();
    saveNotice();
}

void GiroSlipTab::btnNewGDBClick() {
    const GiroSettings settings = LoadGiroSettings();
    const QString problem = ValidateGiroSettings(settings);
    if (!problem.isEmpty()) {
        ZRSys->Dlg->Warning(QStringLiteral("지로 설정을 관리자가 먼저 입력해야 합니다. ") + problem);
        return;
    }
    notice_.start(Today(), settings);
    showNotice();
    btnAddGDB->setEnabled(true);
}

void GiroSlipTab::btnAddGDBClick() {
    btnSaveGDB->setEnabled(true);
    if (QString(shown_).remove('-').isEmpty())
        return;
    QString message;
    try {
        auto customer = LoadSlipCustomer(db_, shown_);
        if (!customer)
            return;
        if (!AddHandNoticeSlips(notice_, HandNoticeSlips(*customer, lumpSum.deadline->date()), &message)) {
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
    lastNoticePath_ = path;
    if (!kept.isEmpty())
        ZRSys->Dlg->ShowInfo(QStringLiteral("이전 고지DB 파일은 %1(으)로 보관했습니다.").arg(QFileInfo(kept).fileName()));
    const QString chosen = saveAs_ ? saveAs_(path) : QString();
    if (chosen.isEmpty() || QFileInfo(chosen).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return true;
    QSaveFile copy(chosen);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(notice_.bytes()) != notice_.bytes().size() ||
        !copy.commit()) {
        ZRSys->Dlg->ShowError(QStringLiteral("고지DB 파일을 쓸 수 없습니다: ") + chosen);
        return false;
    }
    return true;
}
