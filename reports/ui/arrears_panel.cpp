/*
 * Drives the arrears tab: a search fills the customer grid, and the buttons print that list,
 * prepare text messages, set long-term nonpayers or assign customers to consultants through a
 * share folder. The grid's model, misu_, is the state the actions read, so they work on the last
 * search and not on a new query. consultants_ holds the second grid, whose pending counts are read
 * again after an assignment action. Marks exist in both: in the first grid they choose customers
 * for a clicked consultant, in the second the consultants who take turns.
 */
#include "reports/ui/arrears_panel.h"

#include "core/db.h"
#include "core/helpers.h"
#include "print/print_output.h"
#include "reports/arrears_printout.h"
#include "reports/arrears_report.h"
#include "reports/assignment_share.h"
#include "reports/report_window_lists.h"
#include "reports/ui/report_window.h"
#include "reports/ui/sms_handoff.h"
#include "ui_report_window.h"
#include "widgets/column_widths.h"
#include "widgets/desk_colours.h"
#include "widgets/msgbox.h"
#include "widgets/row_table_model.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Shared by all panels and not owned here. While it is null, printing opens a preview.
PrintOutput* g_printOutput = nullptr;

const QColor kTitleColour(128, 203, 246);

// An empty list keeps one empty row in its grid.
RowTable withRow(RowTable t) {
    // Because of this blank row a grid's row count doesn't tell whether there is data;
    // listedRows() and the click handlers therefore test for a customer number or consultant code.
    if (t.rowCount() == 0)
        t.appendRow();
    return t;
}
}  // namespace

// Only the pointer is kept, so the output must outlive its use or be reset with null, which brings
// the preview back.
void ArrearsPanel::setPrintOutput(PrintOutput* output) { g_printOutput = output; }

// The window becomes the QObject parent and so deletes the panel. Each model is set on its view
// before the view's selection model is connected, because setModel() installs a new selection
// model and an earlier connection would stay with the old one. refreshAssignCounts() comes last
// since it needs the consultant model.
ArrearsPanel::ArrearsPanel(TfrmReportAPay& window) : QObject(&window), w_(window) {
    auto* u = w_.ui();
    grid_ = u->sgMisu;
    misu_ = new RowTableModel(this);
    misu_->setTable(withRow(RowTable(ArrearsColumns())));
    misu_->setMarkColumn(acMark);
    misu_->setTextCase(Qt::CaseInsensitive);
    const QColor oldColour = DeskColour(w_.context().colours.oldData);
    const QColor newColour = DeskColour(w_.context().colours.newData);
    // The colours are captured by value because these locals are gone when the view paints. A
    // negative row stands for the title row, and an empty QVariant leaves the view's default.
    misu_->setStyler([oldColour, newColour](const RowTable& t, int row, int, int role) -> QVariant {
        if (row < 0)
            return role == Qt::BackgroundRole ? QVariant(kTitleColour) : QVariant();
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        if (role != Qt::BackgroundRole)
            return QVariant();
        // the rows of old and of new data in the desk's colours
        const QString kind = t.text(row, acKind);
        // An invalid desk colour is passed over, so such a row keeps the default background.
        if (kind == "Old" && oldColour.isValid())
            return oldColour;
        if (kind == "New" && newColour.isValid())
            return newColour;
        return QVariant();
    });
    grid_->setModel(misu_);
    // Keeps a selection in one unbroken block. The mouse release in eventFilter() marks everything
    // from the top to the bottom selected row, which would include unselected rows if gaps were
    // possible.
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    const QList<ColumnSpec> columns = ArrearsColumns();
    for (int c = 0; c < columns.size(); ++c) {
        grid_->setColumnWidth(c, columns[c].width);
        // A column of width 0 is only hidden in the view; its values stay in the table.
        grid_->setColumnHidden(c, columns[c].width == 0);
    }
    KeepValueColumnsReadable(grid_);
    grid_->horizontalHeader()->setSectionsClickable(true);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { misu_->sortByColumn(c); });
    // Marks follow changes of the current cell, so clicking the cell that is already current
    // changes nothing; Space in the mark column covers that case. dragging_ keeps the rows passed
    // over during a drag from flipping one by one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // the row of a data cell that becomes current toggles its mark
                if (now.isValid() && now.column() >= acMark && !dragging_)
                    misu_->toggleMark(now.row());
            });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { sgMisuDblClick(); });
    // Both are needed: key presses arrive at the grid, mouse events at its viewport.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    // The table is fetched at each call, so a later search is seen. Without the written return
    // type the lambda would return a copy instead of a reference.
    w_.registerTable("tsMisu", grid_, [this]() -> const RowTable& { return misu_->table(); });

    consultants_ = new RowTableModel(this);
    consultants_->setTable(withRow(consultantTable()));
    // Index 3 is the last column of consultantTable(); the handler below uses the same number, so
    // they must change together.
    consultants_->setMarkColumn(3);
    consultants_->setStyler([](const RowTable&, int row, int, int role) -> QVariant {
        return row < 0 && role == Qt::BackgroundRole ? QVariant(kTitleColour) : QVariant();
    });
    u->sgBaedangState->setModel(consultants_);
    u->sgBaedangState->verticalHeader()->hide();
    const QList<ColumnSpec> cw = consultantTable().columns;
    for (int c = 0; c < cw.size(); ++c)
        u->sgBaedangState->setColumnWidth(c, cw[c].width);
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
    // The copying goes one way. With 3 in seF, seL becomes 3 and can then be raised to 12, but
    // changing seF to 4 sets seL back to 4. The upper ends therefore have to be entered after the
    // lower ones.
    connect(u->txtFSMisu, &QLineEdit::textChanged, u->txtLSMisu, &QLineEdit::setText);
    connect(u->txtFLMisu, &QLineEdit::textChanged, u->txtLLMisu, &QLineEdit::setText);
    connect(u->seF, &QSpinBox::valueChanged, u->seL, &QSpinBox::setValue);
    // Enter moves on: from seF to seL, from the other fields to the search button.
    for (QWidget* e : std::initializer_list<QWidget*>{u->txtFSMisu, u->txtFLMisu, u->txtLSMisu, u->txtLLMisu, u->seF,
                                                      u->seL, u->cbMisu, u->cbRule})
        e->installEventFilter(this);
}

// Reads the fields into a filter, collects the result in memory and only then replaces the grid's
// table, so a DbError during the query leaves the previous list on screen. The button and progress
// panel are restored below the catch, on both paths.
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
        QList<QList<QVariant>> rows;
        // The row number is taken before the row is added, so size + 1 starts at 1.
        RunArrearsReport(w_.db(), f, Today(), [&](const ArrearsRow& r) { rows.append(r.values(int(rows.size()) + 1)); });
        // The grid fills in steps of 500 rows, the panel counting them.
        const int count = int(rows.size()), chunk = 500;
        misu_->setTable(RowTable(ArrearsColumns()));
        auto counted = [this, count](int row) {
            w_.showProgress(QString("N자료 조회 결과를 그리는 중입니다.%1 / %2").arg(row).arg(count));
        };
        // With 1,200 rows the steps start at 0, 500 and 1,000, and mid() returns just the 200 that
        // remain in the last one. The panel shows 1, 501 and 1001.
        for (int first = 0; first < count; first += chunk) {
            counted(first + 1);
            misu_->appendRows(rows.mid(first, chunk));
        }
        // Shows the final count unless the last step already did: with 501 rows that step began at
        // row 501, with 1,200 it began at 1001 and 1200 is still to be shown.
        if (count > 0 && (count - 1) % chunk != 0)
            counted(count);
        if (count == 0)
            misu_->setTable(withRow(RowTable(ArrearsColumns())));
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    u->btnSearchMisu->setEnabled(true);
    w_.hideProgress();
}

void ArrearsPanel::btnLongImcomClick() {
    QStringList numbers;
    // Takes the listed customers, marked or not, as the question to the user says.
    for (int r : listedRows())
        numbers << misu_->table().text(r, "고객번호");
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
        // The message promises that no customer was changed, which depends on
        // MarkLongTermNonpayers() applying its changes all together or not at all.
        ZRSys->Dlg->ShowError(QString("장기미납자 설정을 하지 못했습니다. 바뀐 고객은 없습니다.\n%1").arg(e.message()));
    }
    b->setEnabled(true);
}

// The header comes from the fields as they are now and the rows from the last search, so the two
// agree only while the fields are left alone after searching.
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
    DrawArrearsPrintout(canvas, h, misu_->table());
    PrintDocument doc = canvas.take();
    doc.title = "미수 연체 내역";
    PreviewOutput preview(&w_);
    PrintOutput& out = g_printOutput ? *g_printOutput : static_cast<PrintOutput&>(preview);
    // A failed print without an error text is passed over silently.
    if (!out.print(doc) && !out.error().isEmpty())
        ZRSys->Dlg->ShowError(out.error());
}

void ArrearsPanel::btnSendSMSClick() {
    SmsHandOff h;
    // Built from the whole table, not from the marked rows. If the company lines can't be read,
    // the hand-off stops before the form is opened.
    h.records = BuildSmsRecords(misu_->table());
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
    const QString number = misu_->table().text(i.row(), "고객번호");
    // The length test also turns away the blank row of an empty list, and the callback is tested
    // because the context may not set one.
    if (number.size() == 8 && w_.context().openCustomer)
        w_.context().openCustomer(number);
}

// Used for assigning by click, assigning in turn and marking by drag, so a change here affects all
// three.
bool ArrearsPanel::mayAssign() const {
    const int g = w_.context().grade;
    return g == 1 || g == 2 || g == 5;
}

// Returns true when the action must stop, and has then already warned the user. Callers put it
// last in their conditions, so that the warning appears only when nothing else stops the action.
bool ArrearsPanel::needShareFolder() const {
    if (!w_.shareFolder().isEmpty())
        return false;
    ZRSys->Dlg->Warning("배당폴더 위치가 정해지지 않았습니다.\r\n배당폴더의 위치를 정해주세요");
    return true;
}

// A click on a consultant hands over the marked customers at once. While rbTurn is checked a click
// only ticks, and the work is left to btnShareClick().
void ArrearsPanel::sgBaedangStateClick(int row) {
    auto* u = w_.ui();
    if (u->rbTurn->isChecked())
        return;
    if (mayAssign() && row >= 0 && !needShareFolder()) {
        const QString code = consultants_->table().text(row, "상담코드").trimmed();
        if (!code.isEmpty()) {
            // The marked rows leave the grid only after success; on failure they stay marked and
            // can be assigned again.
            const AssignOutcome o = AssignToOne(w_.shareFolder(), code, rowTexts(misu_->markedRows()));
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
        codes << consultants_->table().text(r, "상담코드");
    if (codes.isEmpty()) {
        ZRSys->Dlg->MsgBox("먼저 순차 배당할 상담원을 선택하세요.", TZRDlgUtils::AppCaption());
        return;
    }
    u->btnShare->setEnabled(false);
    // Passes on all listed rows whatever their marks, and unlike a clicked assignment leaves them
    // in the grid.
    const AssignOutcome o = AssignInTurn(w_.shareFolder(), codes, rowTexts(listedRows()), u->spTurnNum->value());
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
    // Read again even after a failure, so the counts show what the folder holds now.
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

// Rebuilds the consultant grid from the database and the share folder. Ticks are saved by code
// because row numbers may change when the list is read again.
void ArrearsPanel::refreshAssignCounts() {
    // The ticks survive the rebuild, by consultant code.
    QSet<QString> ticked;
    for (int r : consultants_->markedRows())
        ticked.insert(consultants_->table().text(r, "상담코드"));
    // Stays empty if the query fails; the grid then shows one blank row and the ticks are lost.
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
    RowTable t = consultantTable();
    // Without a share folder the count stays blank, as it is unknown rather than 0. With one, a
    // consultant missing from the map gets 0.
    for (const Consultant& c : list)
        t.appendRow({c.name, c.code, w_.shareFolder().isEmpty() ? QVariant() : QVariant(counts.value(c.code))});
    consultants_->setTable(withRow(std::move(t)));
    // Must follow setTable(), since marks are set by row. The loop runs over the list and not the
    // grid, so the blank row of an empty list isn't touched; row r matches list[r] because the
    // rows were added in that order.
    for (int r = 0; r < list.size(); ++r)
        consultants_->setMarked(r, ticked.contains(list[r].code));
}

// The column order is fixed by its users: refreshAssignCounts() fills name, code and count by
// position, and the fourth column holds the ticks.
RowTable ArrearsPanel::consultantTable() {
    return RowTable({{"상담자", ColumnKind::Text, 50},
                     {"상담코드", ColumnKind::Text, 60},
                     {"배당수", ColumnKind::Number, 45},
                     {"순차선택", ColumnKind::Text, 50}});
}

// Returns row positions, which hold only until the table is sorted, shortened or replaced, so
// callers use them straight away.
QList<int> ArrearsPanel::listedRows() const {
    QList<int> out;
    for (int r = 0; r < misu_->rowCount(); ++r)
        if (!misu_->table().text(r, "고객번호").trimmed().isEmpty())
            out << r;
    return out;
}

QVector<QStringList> ArrearsPanel::rowTexts(const QList<int>& rows) const {
    QVector<QStringList> out;
    for (int r : rows)
        out << misu_->table().rowTexts(r);
    return out;
}

// Sees events before the watched widgets do. Returning true stops an event there; the mouse
// branches fall through to the end, so the grid still handles its clicks and drags.
bool ArrearsPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* u = w_.ui();
    if (watched == u->Label69 && event->type() == QEvent::MouseButtonRelease) {
        u->rbRandom->setChecked(true);
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched != grid_ && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter moves the focus without starting a search. The casts give both branches one type,
        // as a spin box and a button pointer have none in common that the operator would find.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == u->seF ? static_cast<QWidget*>(u->seL) : static_cast<QWidget*>(u->btnSearchMisu))->setFocus();
            return true;
        }
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Consumed so that the view doesn't also treat Space as a selection key.
        if (k->key() == Qt::Key_Space && grid_->currentIndex().column() == acMark) {
            misu_->toggleMark(grid_->currentIndex().row());
            return true;
        }
    }
    if (watched == grid_->viewport()) {
        // Runs before the view changes the current cell, so a plain click finds dragging_ false
        // and toggles its row.
        if (event->type() == QEvent::MouseButtonPress)
            dragging_ = false;
        // Set before the view moves the current cell, so the rows entered by the drag aren't
        // toggled.
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            dragging_ = true;
        if (event->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
            // a selection over several rows marks them all (grades 1, 2 and 5)
            const QModelIndexList sel = grid_->selectionModel()->selectedIndexes();
            // With nothing selected, bottom stays below top and no row is marked. A single row has
            // top equal to bottom and keeps the toggle from its click. Dragging from row 4 to 7
            // marks all four, including row 4 if the press had just cleared it.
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
