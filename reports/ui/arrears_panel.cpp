#include "reports/ui/arrears_panel.h"

#include "core/db.h"
#include "core/helpers.h"
#include "print/print_output.h"
#include "reports/arrears_printout.h"
#include "reports/arrears_report.h"
#include "reports/assignment_share.h"
#include "reports/report_window_lists.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "reports/ui/sms_handoff.h"
#include "ui_report_window.h"
#include "widgets/column_widths.h"
#include "widgets/desk_colours.h"
#include "widgets/msgbox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
PrintOutput* g_printOutput = nullptr;
}

void ArrearsPanel::setPrintOutput(PrintOutput* output) { g_printOutput = output; }

ArrearsPanel::ArrearsPanel(TfrmReportAPay& window) : QObject(&window), w_(window) {
    auto* u = w_.ui();
    grid_ = u->sgMisu;
    misu_ = new ReportRowsModel(this);
    misu_->setTitles(ArrearsTitles());
    misu_->setMarkColumn(acMark);
    misu_->setKindColumn(acKind, DeskColour(w_.context().colours.oldData), DeskColour(w_.context().colours.newData));
    misu_->setAmountColumns({acCollected, acBalance, acMonthly, acRound, acOverdue});
    misu_->setRightAligned({acNo, acCollected, acBalance, acMonthly, acRound, acOverdue});
    misu_->setRows({});
    grid_->setModel(misu_);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    const QVector<int> widths = ArrearsWidths();
    for (int c = 0; c < widths.size(); ++c) {
        grid_->setColumnWidth(c, widths[c]);
        grid_->setColumnHidden(c, widths[c] == 0);
    }
    KeepValueColumnsReadable(grid_);
    grid_->horizontalHeader()->setSectionsClickable(true);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { misu_->sortByColumn(c); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // the row of a data cell that becomes current toggles its mark
                if (now.isValid() && now.column() >= acMark && !dragging_)
                    misu_->toggleMark(now.row());
            });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { sgMisuDblClick(); });
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    w_.registerGrid("tsMisu", grid_, misu_);

    consultants_ = new ReportRowsModel(this);
    consultants_->setTitles({"상담자", "상담코드", "배당수", "순차선택"});
    consultants_->setMarkColumn(3);
    consultants_->setRightAligned({2});
    u->sgBaedangState->setModel(consultants_);
    u->sgBaedangState->verticalHeader()->hide();
    const int cw[] = {50, 60, 45, 50};
    for (int c = 0; c < 4; ++c)
        u->sgBaedangState->setColumnWidth(c, cw[c]);
    connect(u->sgBaedangState->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (now.isValid() && now.column() == 3)
                    consultants_->toggleMark(now.row());
            });
    connect(u->sgBaedangState, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { sgBaedangStateClick(i.row()); });
    u->pnBaedang->setAutoFillBackground(true);
    QPalette pal = u->pnBaedang->palette();
    pal.setColor(QPalette::Window, QColor(190, 208, 254));
    u->pnBaedang->setPalette(pal);
    u->lbInfo->setVisible(w_.context().grade <= 3);
    u->btnLongImcom->setText("장기미납자\r\n설정");
    u->btnLongImcom->setToolTip("조회된 고객들이 장기미납자로 설정됩니다");

    connect(u->btnSearchMisu, &QPushButton::clicked, this, &ArrearsPanel::btnSearchMisuClick);
    connect(u->btnLongImcom, &QPushButton::clicked, this, &ArrearsPanel::btnLongImcomClick);
    connect(u->BitBtn17, &QPushButton::clicked, this, &ArrearsPanel::BitBtn17Click);
    connect(u->btnSendSMS, &QPushButton::clicked, this, &ArrearsPanel::btnSendSMSClick);
    connect(u->BitBtn18, &QPushButton::clicked, &w_, &TfrmReportAPay::actExit);
    connect(u->btnShare, &QPushButton::clicked, this, &ArrearsPanel::btnShareClick);
    connect(u->btnSaveBaedang, &QPushButton::clicked, this, &ArrearsPanel::btnSaveBaedangClick);
    connect(u->btnDelBaedang, &QPushButton::clicked, this, &ArrearsPanel::btnDelBaedangClick);
    u->Label69->installEventFilter(this);
    connectFields();
    refreshAssignCounts();
}

void ArrearsPanel::connectFields() {
    auto* u = w_.ui();
    connect(u->txtFSMisu, &QLineEdit::textChanged, u->txtLSMisu, &QLineEdit::setText);
    connect(u->txtFLMisu, &QLineEdit::textChanged, u->txtLLMisu, &QLineEdit::setText);
    connect(u->seF, &QSpinBox::valueChanged, u->seL, &QSpinBox::setValue);
    // Enter moves on: from seF to seL, from the other fields to the search button.
    for (QWidget* e : std::initializer_list<QWidget*>{u->txtFSMisu, u->txtFLMisu, u->txtLSMisu, u->txtLLMisu, u->seF,
                                                      u->seL, u->cbMisu, u->cbRule})
        e->installEventFilter(this);
}

void ArrearsPanel::btnSearchMisuClick() {
    auto* u = w_.ui();
    u->btnSearchMisu->setEnabled(false);
    w_.showProgress("조회 중입니다.....");
    ArrearsFilter f;
    f.fromPrefix = u->txtFSMisu->text();
    f.fromSequence = u->txtFLMisu->text();
    f.toPrefix = u->txtLSMisu->text();
    f.toSequence = u->txtLLMisu->text();
    f.fromDays = u->seF->value();
    f.toDays = u->seL->value();
    f.unpaidOnly = u->cbMisu->isChecked();
    f.legalOnly = u->cbRule->isChecked();
    f.officeCode = CompanyFilterCode(u->cbMisuZasa->currentText());
    try {
        QVector<QString> packed;
        RunArrearsReport(w_.db(), f, Today(), [&](const ArrearsRow& r) {
            packed.append(ReportRowsModel::PackRow(r.cells(int(packed.size()) + 1)));
        });
        // The grid fills in steps of 500 rows, the panel counting them.
        misu_->fillPackedRows(std::move(packed), 500, [this](int row, int count) {
            w_.showProgress(QString("N자료 조회 결과를 그리는 중입니다.%1 / %2").arg(row).arg(count));
        });
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    u->btnSearchMisu->setEnabled(true);
    w_.hideProgress();
}

void ArrearsPanel::btnLongImcomClick() {
    QStringList numbers;
    for (const QStringList& r : misu_->rows())
        if (!r.value(acCustomerNo).trimmed().isEmpty())
            numbers << r.value(acCustomerNo);
    if (numbers.isEmpty()) {
        ZRSys->Dlg->Warning("장기미납자로 설정할 고객이 없습니다. 먼저 조회하세요.");
        return;
    }
    if (ZRSys->Dlg->ConfirmMsg(QString("조회된 고객 %1명을 장기미납자로 설정하시겠습니까?").arg(numbers.size()),
                               TZRDlgUtils::AppCaption()) != QMessageBox::Yes)
        return;
    auto* b = w_.ui()->btnLongImcom;
    b->setEnabled(false);
    try {
        const int n = MarkLongTermNonpayers(w_.db(), numbers);
        ZRSys->Dlg->ShowInfo(QString("%1명의 고객을 장기미납자로 설정했습니다.").arg(n));
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(QString("장기미납자 설정을 하지 못했습니다. 바뀐 고객은 없습니다.\n%1").arg(e.message()));
    }
    b->setEnabled(true);
}

void ArrearsPanel::BitBtn17Click() {
    auto* u = w_.ui();
    ArrearsPrintHeader h;
    h.fromDays = u->seF->value();
    h.toDays = u->seL->value();
    h.fromPrefix = u->txtFSMisu->text();
    h.fromSequence = u->txtFLMisu->text();
    h.toPrefix = u->txtLSMisu->text();
    h.toSequence = u->txtLLMisu->text();
    h.unpaidOnly = u->cbMisu->isChecked();
    h.legalOnly = u->cbRule->isChecked();
    RecordingCanvas canvas;
    DrawArrearsPrintout(canvas, h, misu_->rows());
    PrintDocument doc = canvas.take();
    doc.title = "미수 연체 내역";
    PreviewOutput preview(&w_);
    PrintOutput& out = g_printOutput ? *g_printOutput : static_cast<PrintOutput&>(preview);
    if (!out.print(doc) && !out.error().isEmpty())
        ZRSys->Dlg->ShowError(out.error());
}

void ArrearsPanel::btnSendSMSClick() {
    SmsHandOff h;
    QVector<QStringList> rows;
    for (const QStringList& r : misu_->rows())
        if (!r.value(acCustomerNo).isEmpty())
            rows << r;
    h.records = BuildSmsRecords(rows);
    try {
        h.companyLines = OwnCompanyLines(w_.db(), w_.context().officeCode, &h.chosenCompany);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (!OpenSmsForm(&w_, h))
        ZRSys->Dlg->ShowInfo(QString("문자 발송 화면은 다음 버전에서 제공됩니다.\n(문자를 보낼 고객 %1명이 준비되었습니다.)")
                                 .arg(h.records.size()));
}

void ArrearsPanel::sgMisuDblClick() {
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid())
        return;
    const QString number = misu_->cell(i.row(), acCustomerNo);
    if (number.size() == 8 && w_.context().openCustomer)
        w_.context().openCustomer(number);
}

bool ArrearsPanel::mayAssign() const {
    const int g = w_.context().grade;
    return g == 1 || g == 2 || g == 5;
}

bool ArrearsPanel::needShareFolder() const {
    if (!w_.shareFolder().isEmpty())
        return false;
    ZRSys->Dlg->Warning("배당폴더 위치가 정해지지 않았습니다.\r\n배당폴더의 위치를 정해주세요");
    return true;
}

void ArrearsPanel::sgBaedangStateClick(int row) {
    auto* u = w_.ui();
    if (u->rbTurn->isChecked())
        return;
    if (mayAssign() && row >= 0 && !needShareFolder()) {
        const QString code = consultants_->cell(row, 1).trimmed();
        if (!code.isEmpty()) {
            QVector<QStringList> rows;
            for (int r : misu_->markedRows())
                rows << misu_->row(r);
            const AssignOutcome o = AssignToOne(w_.shareFolder(), code, rows);
            if (!o.ok)
                ZRSys->Dlg->ShowError(o.message);
            else
                misu_->removeMarked();
        }
    }
    refreshAssignCounts();
}

void ArrearsPanel::btnShareClick() {
    auto* u = w_.ui();
    if (!mayAssign() || u->rbRandom->isChecked() || needShareFolder())
        return;
    QStringList codes;
    for (int r : consultants_->markedRows())
        codes << consultants_->cell(r, 1);
    if (codes.isEmpty()) {
        ZRSys->Dlg->MsgBox("먼저 순차 배당할 상담원을 선택하세요.", TZRDlgUtils::AppCaption());
        return;
    }
    u->btnShare->setEnabled(false);
    QVector<QStringList> rows;
    for (const QStringList& r : misu_->rows())
        if (!r.value(acCustomerNo).isEmpty())
            rows << r;
    const AssignOutcome o = AssignInTurn(w_.shareFolder(), codes, rows, u->spTurnNum->value());
    if (!o.ok)
        ZRSys->Dlg->Warning(o.message);
    refreshAssignCounts();
    u->btnShare->setEnabled(true);
}

void ArrearsPanel::btnSaveBaedangClick() {
    if (needShareFolder())
        return;
    auto* b = w_.ui()->btnSaveBaedang;
    b->setEnabled(false);
    const AssignOutcome o = CompleteAssignments(w_.shareFolder(), Today());
    if (!o.ok)
        ZRSys->Dlg->ShowError(o.message);
    refreshAssignCounts();
    b->setEnabled(true);
}

void ArrearsPanel::btnDelBaedangClick() {
    if (needShareFolder())
        return;
    auto* b = w_.ui()->btnDelBaedang;
    b->setEnabled(false);
    const AssignOutcome o = DeletePendingAssignments(w_.shareFolder());
    if (!o.ok)
        ZRSys->Dlg->ShowError(o.message);
    refreshAssignCounts();
    b->setEnabled(true);
}

void ArrearsPanel::refreshAssignCounts() {
    // The ticks survive the rebuild, by consultant code.
    QSet<QString> ticked;
    for (int r : consultants_->markedRows())
        ticked.insert(consultants_->cell(r, 1));
    QVector<Consultant> list;
    try {
        list = Consultants(w_.db());
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    QStringList codes;
    for (const Consultant& c : list)
        codes << c.code;
    const QMap<QString, int> counts =
        w_.shareFolder().isEmpty() ? QMap<QString, int>() : PendingCounts(w_.shareFolder(), codes);
    QVector<QStringList> rows;
    for (const Consultant& c : list)
        rows << QStringList{c.name, c.code, w_.shareFolder().isEmpty() ? QString() : QString::number(counts.value(c.code)),
                            QString()};
    consultants_->setRows(rows);
    for (int r = 0; r < list.size(); ++r)
        consultants_->setMarked(r, ticked.contains(list[r].code));
}

bool ArrearsPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* u = w_.ui();
    if (watched == u->Label69 && event->type() == QEvent::MouseButtonRelease) {
        u->rbRandom->setChecked(true);
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched != grid_ && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == u->seF ? static_cast<QWidget*>(u->seL) : static_cast<QWidget*>(u->btnSearchMisu))->setFocus();
            return true;
        }
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Space && grid_->currentIndex().column() == acMark) {
            misu_->toggleMark(grid_->currentIndex().row());
            return true;
        }
    }
    if (watched == grid_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            dragging_ = false;
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            dragging_ = true;
        if (event->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
            // a selection over several rows marks them all (grades 1, 2 and 5)
            const QModelIndexList sel = grid_->selectionModel()->selectedIndexes();
            int top = INT_MAX, bottom = -1;
            for (const QModelIndex& i : sel) {
                top = qMin(top, i.row());
                bottom = qMax(bottom, i.row());
            }
            if (mayAssign() && bottom > top)
                for (int r = top; r <= bottom; ++r)
                    misu_->setMarked(r, true);
        }
    }
    return QObject::eventFilter(watched, event);
}
