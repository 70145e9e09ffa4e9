/*
 * Carries out the commands over the inquiry screen's lists: switching the view, building the send
 * list, printing the customers and writing lists to workbooks. The constructor ties the buttons
 * and popup entries to the command methods. A command that uses the search result first calls
 * finishFill, because the result arrives in chunks and rowCount would otherwise count only the
 * rows read so far. The builders then get the row count and a function that reads a cell by column
 * name, so they need not know the grid.
 */
#include "inquiry/ui/list_commands.h"

#include "inquiry/customer_list_print.h"
#include "inquiry/list_export.h"
#include "inquiry/ui/result_grid.h"
#include "inquiry/ui/work_list_panel.h"
#include "print/print_output.h"
#include "ui_view_custom_screen.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"

#include <QAction>
#include <QMenu>

namespace {
const QString kAppCaption = QStringLiteral("고객 관리 3.0");
}

// Expects pmCall to exist already as a child of the screen; otherwise the call list gets no export
// entry. pmAgent is made here under the name by which other code looks it up.
ListCommands::ListCommands(Ui::TfrmViewCustom& ui, ResultGrid& results, WorkListPanel& workList, QWidget* screen)
    : QObject(screen), u_(ui), results_(results), workList_(workList), screen_(screen),
      output_(std::make_unique<PreviewOutput>(screen)) {
    connect(u_.btnReview, &QToolButton::clicked, this, [this] { btnReviewClick(); });
    connect(u_.btnBalsong, &QToolButton::clicked, this, [this] { btnBalsongClick(); });
    // Printing is offered once a search has run.
    u_.btnCPrint->setEnabled(false);
    connect(u_.btnCPrint, &QPushButton::clicked, this, [this] { ActCPrintExecute(); });

    auto* pmAgent = new QMenu(screen);
    pmAgent->setObjectName("pmAgent");
    QAction* toExcel = pmAgent->addAction(QStringLiteral("엑셀 새시트로(전체)"), this, [this] { mnuToExcelClick(); });
    toExcel->setObjectName("mnuToExcel");
    toExcel->setShortcut(QKeySequence("Ctrl+S"));
    // Both exports use Ctrl+S. Limiting each shortcut to its own grid keeps them from clashing,
    // and it works only because the action is also added to that grid.
    toExcel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    u_.cdbgSearchName->addAction(toExcel);
    u_.cdbgSearchName->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(u_.cdbgSearchName, &QWidget::customContextMenuRequested, this,
            [this, pmAgent](const QPoint& p) { pmAgent->popup(u_.cdbgSearchName->viewport()->mapToGlobal(p)); });

    if (auto* pmCall = screen->findChild<QMenu*>("pmCall")) {
        QAction* n3 = pmCall->addAction(QStringLiteral("엑셀 새시트로"), this, [this] { N3Click(); });
        n3->setObjectName("N3");
        n3->setShortcut(QKeySequence("Ctrl+S"));
        n3->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        u_.sgCall->addAction(n3);
    }
}

// Defined here because the header only declares PrintOutput, and unique_ptr needs the full type to
// delete it.
ListCommands::~ListCommands() = default;

void ListCommands::setPrintOutput(std::unique_ptr<PrintOutput> output) { output_ = std::move(output); }

QStringList ListCommands::sendNumbers() const {
    QStringList out;
    for (const SendListRow& r : send_)
        out << r.plainNumber();
    return out;
}

void ListCommands::btnReviewClick() {
    u_.btnVisible->show();
    workList_.showSearchLegend();
}

// Builds the send list anew from the whole result, replacing the earlier one. sendNumbers and
// sendList keep returning this state until the next click, even after another search.
void ListCommands::btnBalsongClick() {
    u_.btnVisible->hide();
    u_.btnUserSave->setEnabled(false);
    results_.finishFill();
    send_ = BuildSendList(results_.rowCount(),
                          [this](int r, const QString& c) { return results_.text(r, c); });
}

void ListCommands::ActCPrintExecute() {
    if (!results_.model())
        return;   // nothing searched yet: nothing to print
    results_.finishFill();
    // The same count serves the question and the printout, so the user confirms exactly the number
    // of rows that is drawn. The offsets are asked for at each printing, with defaults when no
    // source was set.
    const int n = results_.rowCount();
    if (ZRSys->Dlg->ConfirmMsg(customerlist::PrintQuestion(n), kAppCaption) != QMessageBox::Yes)
        return;
    RecordingCanvas canvas;
    DrawCustomerList(canvas, CustomerListRows(n, [this](int r, const QString& c) { return results_.text(r, c); }),
                     offsets_ ? offsets_() : PrintOffsets{});
    PrintDocument doc = canvas.take();
    doc.title = QStringLiteral("고객명부");
    // The document is complete before any job starts: a failed job is
    // ended by the output, never left half-open.
    if (!output_->print(doc) && !output_->error().isEmpty())
        ZRSys->Dlg->ErrorMsg(output_->error(), kAppCaption);
}

// Writes the table to a new file and opens it. The result tells only whether the file was written,
// not whether a program opened it.
bool ListCommands::exportRows(const QString& stem, const RowTable& list) {
    const QString path = NewExportFileName(stem);
    QString error;
    if (!WriteListWorkbook(path, stem, list, &error)) {
        ZRSys->Dlg->ErrorMsg(QStringLiteral("엑셀 파일을 만들지 못했습니다.\n") + error, kAppCaption);
        return false;
    }
    // The file is written even when no program opens it: say where it is.
    OpenWrittenFile(path, kAppCaption);
    return true;
}

void ListCommands::mnuToExcelClick() {
    if (!results_.model())
        return;
    results_.finishFill();
    exportRows(QStringLiteral("고객목록"),
               ResultExportTable(results_.rowCount(), [this](int r, const QString& c) { return results_.text(r, c); }));
}

// Exports the call list as the grid's model shows it, leaving out the last column: six columns
// give five. The max keeps a model without columns at 0 instead of -1.
void ListCommands::N3Click() {
    const QAbstractItemModel* m = u_.sgCall->model();
    if (!m)
        return;
    const int columns = std::max(0, m->columnCount() - 1);
    QStringList captions;
    for (int c = 0; c < columns; ++c)
        captions << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QVector<QStringList> rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << m->index(r, c).data().toString();
        rows << cells;
    }
    exportRows(QStringLiteral("통화목록"), CallExportTable(captions, rows));
}
