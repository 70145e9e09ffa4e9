/*
 * Composes one notice for the shown customer and prints it, or prints a run over the active list.
 * A new customer, kind or visitor entry goes through refreshNotice() to compose(), which either
 * merges a template into the editor or has drawPreview() paint the first page as a picture.
 * merged_ tells which of the two views holds the result, and composed_ whether it is complete
 * enough to print. customer_ keeps the loaded record until setShownCustomer() drops it. Printing
 * builds a fresh request from the controls and takes over the editor's letter only for a single
 * merged notice.
 */
#include "documents/ui/notice_tab.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "documents/notice_drawing.h"
#include "documents/ui/addressless_question.h"
#include "print/print_output.h"
#include "ui_notice_tab.h"
#include "widgets/msgbox.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The constructor and compose() select 100 % by its position, index 2, so a step added before it
// would change the default zoom.
const int kZoomSteps[] = {50, 75, 100, 120, 150, 180, 200};

// The position in this list is the kind number: it becomes the Tag, the result of kind() and the
// argument of rdInfoClick(). The order must therefore follow the kind constants, and the length
// kNoticeKinds.
QList<QRadioButton*> KindRadios(Ui::NoticeTab* ui) {
    return {ui->rdInfo, ui->rdDelay, ui->rdPress, ui->rdLast,  ui->rdNWit,
            ui->rdPay,  ui->rdDongOffice, ui->rdBalsu, ui->rdSu, ui->RadioButton1};
}

// Page 0 of a recorded document as a picture of `size`, showing the top
// `tenthsHigh` of the sheet.
QImage RenderPage(const PrintDocument& doc, const QSize& size, int tenthsHigh) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A document without pages gives a blank white sheet.
    if (doc.pages.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setViewport(0, 0, size.width(), size.height());
    // Maps 2100 units across the whole picture, so the recorded items need no scaling of their
    // own: in a picture 800 pixels wide one pixel stands for 2.625 units, at 1600 pixels for half
    // of that.
    p.setWindow(0, 0, 2100, tenthsHigh);
    PainterCanvas canvas(p, 96);
    for (const DrawnItem& item : doc.pages[0])
        canvas.draw(item);
    return image;
}

}  // namespace

NoticeTab::NoticeTab(DbConnection& db, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::NoticeTab>()), db_(db), outputFactory_(PreviewOutputFactory()) {
    ui_->setupUi(this);
    setObjectName("tsHalbu");
    for (int i = 0; i < kNoticeKinds; ++i)
        KindRadios(ui_.get())[i]->setProperty("Tag", i);
    for (int z : kZoomSteps)
        ui_->cboReportSize->addItem(QStringLiteral("%1 %").arg(z), z);
    // Selected before connectControls(), so no signal reaches applyZoom() yet; the constructor
    // calls it once at its end.
    ui_->cboReportSize->setCurrentIndex(2);
    ui_->dtBillDate->setDate(Today());
    showMargins(LoadNoticeMargins(0));
    connectControls();
    setComposed(false);
    applyZoom();
}

NoticeTab::~NoticeTab() = default;

void NoticeTab::connectControls() {
    const QList<QRadioButton*> radios = KindRadios(ui_.get());
    // clicked, unlike toggled, is not emitted by setChecked(), so rdInfoClick() can check a button
    // without being called again.
    for (int i = 0; i < radios.size(); ++i)
        connect(radios[i], &QRadioButton::clicked, this, [this, i] { rdInfoClick(i); });
    connect(ui_->cbShowRE, &QCheckBox::toggled, this, [this](bool merged) {
        for (QLineEdit* e : {ui_->txtDelayMoney, ui_->txtAddDelayMoney, ui_->txtSumMoney})
            e->setEnabled(!merged && (kind() == kNoticeDunning || kind() == kNoticeFinalDemand));
    });
    // The amounts take digits only (the commas of their own form aside); a
    // refused key is named in a box once, and the sum is theirs.
    for (QLineEdit* e : {ui_->txtDelayMoney, ui_->txtAddDelayMoney}) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9, ]*")), e));
        connect(e, &QLineEdit::inputRejected, this, [this, e] {
            ZRSys->Dlg->Warning((e == ui_->txtDelayMoney ? QStringLiteral("연체금액") : QStringLiteral("연체료")) +
                                QStringLiteral("에는 숫자만 입력할 수 있습니다."));
            e->setFocus();
        });
        connect(e, &QLineEdit::textEdited, this, &NoticeTab::onMoneyEdited);
        // Enter redraws the page with the typed amounts. It goes to drawPreview() directly because
        // compose() would overwrite them with the computed ones.
        connect(e, &QLineEdit::returnPressed, this, [this, e] {
            qint64 v = 0;
            if (ParseNoticeAmount(e->text(), &v))
                drawPreview();
            else
                refuseAmount(e);
        });
    }
    ui_->txtSumMoney->setReadOnly(true);
    connect(ui_->txtZumin, &QLineEdit::textChanged, this, &NoticeTab::refreshNotice);
    connect(ui_->txtPhone, &QLineEdit::textChanged, this, &NoticeTab::refreshNotice);
    connect(ui_->txtPosition, &QLineEdit::textChanged, this, &NoticeTab::refreshNotice);
    connect(ui_->cbWitContact, &QComboBox::currentIndexChanged, this, &NoticeTab::refreshNotice);
    connect(ui_->pcDongOffice, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui_->pcDongOffice->widget(index) == ui_->tsVisit)
            ui_->cbWitContact->setFocus();
    });
    connect(ui_->cboReportSize, &QComboBox::currentIndexChanged, this, &NoticeTab::applyZoom);
    connect(ui_->btnZoomIn, &QToolButton::clicked, this, &NoticeTab::zoomIn);
    connect(ui_->btnZoomOut, &QToolButton::clicked, this, &NoticeTab::zoomOut);
    connect(ui_->btnSaveInfo, &QPushButton::clicked, this, &NoticeTab::actSaveInfo);
    connect(ui_->cbOffice, &QComboBox::currentIndexChanged, this, &NoticeTab::companyIndexChanged);
    connect(ui_->btnInfoPrint, &QPushButton::clicked, this,
            [this] { btnInfoPrintClick(activeList_ ? activeList_() : ActiveCustomerList()); });
}

void NoticeTab::setShownCustomer(const QString& number) {
    shown_ = number.trimmed();
    // Dropping the record makes compose() load the new customer. Printing is switched off here as
    // well, because refreshNotice() returns at once for an empty number and would leave the last
    // state standing.
    customer_.reset();
    setComposed(false);
    refreshNotice();
}

void NoticeTab::setPrintOffsets(const PrintOffsets& offsets) { offsets_ = offsets; }
void NoticeTab::setActiveListProvider(std::function<ActiveCustomerList()> provider) {
    activeList_ = std::move(provider);
}

void NoticeTab::loadCompanies() {
    try {
        companies_ = LoadOwnCompanies(db_);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        companies_.clear();
    }
    // The combo box gets the companies in the order of companies_, so one index serves both; after
    // a failed load both are empty. Signals are not blocked, so companyIndexChanged goes out while
    // the list is refilled.
    ui_->cbOffice->clear();
    for (const OwnCompany& k : companies_)
        ui_->cbOffice->addItem(QStringList{k.name, k.representative, k.zip, k.address, k.ddd, k.phone, k.bank,
                                           k.account, k.holder, k.bizNumber}
                                   .join(" | "));
}

void NoticeTab::setCompanyIndex(int index) {
    // An index that is out of range or already current changes nothing, so two company lists that
    // follow each other come to rest.
    if (index >= 0 && index < ui_->cbOffice->count() && index != ui_->cbOffice->currentIndex())
        ui_->cbOffice->setCurrentIndex(index);
}

void NoticeTab::loadConsultants(const QString& userCode) {
    // Without the block, clearing and refilling the list would run refreshNotice() and compose the
    // notice on the way.
    QSignalBlocker block(ui_->cbWitContact);
    ui_->cbWitContact->clear();
    try {
        ui_->cbWitContact->addItems(LoadConsultantItems(db_));
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    // The brackets keep codes apart: for user "7" the item must end in "[7]", which "[17]" does
    // not. Without a match the first item is chosen, or none in an empty list.
    const int mine = ui_->cbWitContact->findText("[" + userCode.trimmed() + "]", Qt::MatchEndsWith);
    ui_->cbWitContact->setCurrentIndex(mine >= 0 ? mine : (ui_->cbWitContact->count() > 0 ? 0 : -1));
}

int NoticeTab::kind() const {
    const QList<QRadioButton*> radios = KindRadios(ui_.get());
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            return i;
    return kNoNoticeKind;
}

void NoticeTab::rdInfoClick(int k) {
    // The button must be checked before refreshNotice() runs, since that reads the kind back from
    // the radio buttons.
    if (k >= 0 && k < kNoticeKinds && !KindRadios(ui_.get())[k]->isChecked())
        KindRadios(ui_.get())[k]->setChecked(true);
    // Replaces margins in the edits that were not stored with actSaveInfo().
    showMargins(LoadNoticeMargins(k));
    refreshNotice();
}

void NoticeTab::refreshNotice() {
    if (QString(shown_).remove('-').isEmpty())
        return;
    const int k = kind();
    if (k != kNoNoticeKind)
        ui_->pnInfo->setText(NoticeCaption(k) + QStringLiteral(" 내역"));
    // The amounts can be edited for the two overdue kinds only, and only while the notice is drawn
    // and not merged from a template.
    const bool overdue = k == kNoticeDunning || k == kNoticeFinalDemand;
    for (QLineEdit* e : {ui_->txtDelayMoney, ui_->txtAddDelayMoney, ui_->txtSumMoney})
        e->setEnabled(overdue && !ui_->cbShowRE->isChecked());
    compose(k);
}

void NoticeTab::compose(int k) {
    // Switched off first, so that each early return below leaves the notice marked as incomplete.
    setComposed(false);
    try {
        // Loaded once per shown customer, since this method runs again for each character typed in
        // the visitor fields. After a failed load the record stays empty and the next call tries
        // again.
        if (!customer_)
            customer_ = LoadNoticeCustomer(db_, shown_);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (!customer_) {
        ZRSys->Dlg->Warning(QStringLiteral("고객을 찾을 수 없습니다: ") + shown_);
        return;
    }
    // Template mode needs both the checked box and a kind that has a template file; a kind without
    // one is drawn even when the box is checked.
    merged_ = ui_->cbShowRE->isChecked() && !NoticeTemplateFile(k).isEmpty();
    if (merged_) {
        NoticeInput input;
        input.kind = k;
        input.customer = *customer_;
        input.company = chosenCompany();
        input.due = ui_->dtBillDate->date();
        input.today = Today();
        QString error;
        if (!ComposeTemplate(NoticeTemplatePath(k), input, ui_->EditMDI->document(), &values_, &error)) {
            ZRSys->Dlg->ShowError(error);
            return;
        }
        // Returns to 100 % with the signal blocked and then calls applyZoom() by hand. That way it
        // runs exactly once, also when the index was 2 already and no signal would come, and it
        // brings the editor into view.
        QSignalBlocker block(ui_->cboReportSize);
        ui_->cboReportSize->setCurrentIndex(2);
        applyZoom();
        setComposed(true);
        return;
    }
    const OverdueTexts o = ComputeOverdue(k, *customer_);
    if (k == kNoticeDunning || k == kNoticeFinalDemand) {
        // setText() does not emit textEdited, so onMoneyEdited() stays out and the sum shown is
        // the one from ComputeOverdue().
        ui_->txtDelayMoney->setText(o.delay);
        ui_->txtAddDelayMoney->setText(o.fee);
        ui_->txtSumMoney->setText(o.sum);
    }
    // Comes before the drawing because drawPreview() takes the picture size from pnImg, which is
    // sized here.
    applyZoom();
    drawPreview();
}

void NoticeTab::drawPreview() {
    // A merged letter lives in the editor and has no picture to draw.
    if (!customer_ || merged_)
        return;
    NoticeInput input;
    input.kind = kind();
    input.customer = *customer_;
    input.company = chosenCompany();
    input.due = ui_->dtBillDate->date();
    input.today = Today();
    input.overdue = overdue();
    input.visitor = visitor();
    PrintDocument doc;
    QString error;
    if (!DrawNoticeDocument(input, offsets_, 1, &doc, &error)) {
        setComposed(false);
        ZRSys->Dlg->ShowError(error);
        return;
    }
    const bool envelope = input.kind == kNoticeEnvelope;
    const QSize size = ui_->pnImg->size();
    // For an envelope just the top 2970 * 500 / 1100 = 1350 units are shown. applyZoom() makes the
    // panel 500 instead of 1100 high at 100 %, so the vertical scale stays at 2.7 units a pixel in
    // both cases.
    preview_ = RenderPage(doc, size, envelope ? 2970 * 500 / 1100 : 2970);
    ui_->imgPreview->setPixmap(QPixmap::fromImage(preview_));
    setComposed(true);
}

void NoticeTab::onMoneyEdited() {
    ReformatAmountEdit(ui_->txtDelayMoney);
    ReformatAmountEdit(ui_->txtAddDelayMoney);
    OverdueAmounts a;
    QString message;
    // The sum is blank while the two entries do not parse. Setting texts from code emits no
    // textEdited, so this handler does not call itself.
    ui_->txtSumMoney->setText(ParseOverdue(overdue(), &a, &message) ? Won(a.sum()).text() : QString());
}

std::optional<OwnCompany> NoticeTab::chosenCompany() const {
    // The index is -1 when nothing is selected; the notice then gets no company.
    const int i = ui_->cbOffice->currentIndex();
    if (i < 0 || i >= companies_.size())
        return std::nullopt;
    return companies_[i];
}

VisitorSettings NoticeTab::visitor() const {
    VisitorSettings v;
    v.contactItem = ui_->cbWitContact->currentIndex() >= 0 ? ui_->cbWitContact->currentText() : QString();
    v.residentNumber = ui_->txtZumin->text();
    v.position = ui_->txtPosition->text();
    v.phone = ui_->txtPhone->text();
    return v;
}

OverdueTexts NoticeTab::overdue() const {
    return {ui_->txtDelayMoney->text().trimmed(), ui_->txtAddDelayMoney->text().trimmed(),
            ui_->txtSumMoney->text().trimmed()};
}

NoticeMargins NoticeTab::margins() const {
    return {ui_->EditLeftMargin->value(), ui_->EditTopMargin->value(), ui_->EditRightMargin->value(),
            ui_->EditBottomMargin->value()};
}

void NoticeTab::showMargins(const NoticeMargins& m) {
    ui_->EditLeftMargin->setValue(m.left);
    ui_->EditTopMargin->setValue(m.top);
    ui_->EditRightMargin->setValue(m.right);
    ui_->EditBottomMargin->setValue(m.bottom);
}

void NoticeTab::setComposed(bool on) {
    composed_ = on;
    // With the single-customer box unchecked the button stays on, because a run over the list
    // needs no composed letter.
    ui_->btnInfoPrint->setEnabled(on || !ui_->cbOnlyPrintSel->isChecked());
}

void NoticeTab::btnInfoPrintClick(const ActiveCustomerList& list) {
    NoticeRunRequest r;
    r.kind = kind();
    r.templateMode = ui_->cbShowRE->isChecked();
    r.shownCustomerOnly = ui_->cbOnlyPrintSel->isChecked();
    // Tested again here because the box may have been checked after setComposed() last set the
    // button.
    if (r.shownCustomerOnly && !composed_) {
        ZRSys->Dlg->Warning(QStringLiteral("출력할 안내문이 완성되지 않았습니다. 고객과 안내문 형식을 다시 선택하십시오."));
        return;
    }
    r.customers = RunCustomers(r.shownCustomerOnly, shown_, list);
    r.company = chosenCompany();
    r.due = ui_->dtBillDate->date();
    r.today = Today();
    r.overdue = overdue();
    r.visitor = visitor();
    r.offsets = offsets_;
    r.copies = ui_->seCopies->value();
    r.margins = margins();
    // The letter is handed over as it stands in the editor, changes by hand included, with the
    // values it was composed from. A run over the list gets neither.
    if (r.shownCustomerOnly && merged_) {
        r.edited = ui_->EditMDI->document();
        r.editedValues = values_;
    }
    if (!amountsAccepted())
        return;
    NoticeRun run;
    QString message;
    try {
        // Must come before PrepareNoticeRun(), as it fills the list of customers to skip. It reads
        // the database too, hence its place inside the try.
        if (!askAboutAddresses(&r))
            return;
        if (!PrepareNoticeRun(db_, r, &run, &message)) {
            ZRSys->Dlg->Warning(message);
            return;
        }
        // With nothing to print the click ends here, before an output is created.
        if (run.document.isEmpty())
            return;
        auto output = outputFactory_(this);
        // A false result without a message ends quietly; a box appears only when there is a text
        // to show.
        if (!FinishSlipRun(db_, *output, run.document, run.log, &message) && !message.isEmpty())
            ZRSys->Dlg->ShowError(message);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

bool NoticeTab::askAboutAddresses(NoticeRunRequest* r) {
    const QVector<AddresslessCustomer> missing = NoticesWithoutAddress(db_, *r);
    if (missing.isEmpty())
        return true;
    switch (AskAboutAddresses(missing, r->shownCustomerOnly)) {
    case AddresslessAnswer::PrintAll:
        return true;
    case AddresslessAnswer::LeaveOut:
        // The customers stay in the request and are only marked as skipped.
        for (const AddresslessCustomer& a : missing)
            r->skip << a.number;
        return true;
    case AddresslessAnswer::Stop:
        break;
    }
    return false;
}

bool NoticeTab::amountsAccepted() {
    const int k = kind();
    // The amount edits count only for a drawn overdue notice of the shown customer; in other runs
    // a bad entry there must not hold up printing.
    if ((k != kNoticeDunning && k != kNoticeFinalDemand) || ui_->cbShowRE->isChecked() ||
        !ui_->cbOnlyPrintSel->isChecked())
        return true;
    for (QLineEdit* e : {ui_->txtDelayMoney, ui_->txtAddDelayMoney}) {
        qint64 v = 0;
        if (!ParseNoticeAmount(e->text(), &v)) {
            refuseAmount(e);
            return false;
        }
    }
    return true;
}

void NoticeTab::refuseAmount(QLineEdit* edit) {
    const QString caption = edit == ui_->txtDelayMoney ? QStringLiteral("연체금액") : QStringLiteral("연체료");
    ZRSys->Dlg->Warning(NoticeAmountMessage(caption, edit->text()));
    edit->setFocus();
    edit->selectAll();
}

void NoticeTab::actSaveInfo() { SaveNoticeMargins(kind(), margins()); }

void NoticeTab::applyZoom() {
    ui_->scRE->horizontalScrollBar()->setValue(0);
    ui_->scRE->verticalScrollBar()->setValue(0);
    const int i = ui_->cboReportSize->currentIndex();
    // The item data holds the percentage as a number, so the label is not parsed.
    const int p = i >= 0 ? ui_->cboReportSize->itemData(i).toInt() : 100;
    ui_->btnZoomIn->setEnabled(i != ui_->cboReportSize->count() - 1);
    ui_->btnZoomOut->setEnabled(i != 0);
    // The page is 750 by 1060 pixels at 100 %; at 150 % it becomes 1125 by 1590.
    ui_->EditMDI->setGeometry(0, 0, p * 750 / 100, p * 1060 / 100);
    // The text grows with the page: the editor's document is laid out for a
    // screen of P per cent of this one's resolution.  Only the view changes;
    // the letter itself (and what is printed) keeps its sizes.
    const double dotsPerMetre = ui_->EditMDI->logicalDpiY() * p / 100.0 / 0.0254;
    // A member and not a local, because the layout keeps the pointer after this call. On a 96 dpi
    // screen at 150 % it stands for 144 dpi, which is 5669 dots a metre.
    zoomDevice_ = QImage(1, 1, QImage::Format_RGB32);
    zoomDevice_.setDotsPerMeterX(qRound(dotsPerMetre));
    zoomDevice_.setDotsPerMeterY(qRound(dotsPerMetre));
    QTextDocument* letter = ui_->EditMDI->document();
    letter->documentLayout()->setPaintDevice(&zoomDevice_);
    // Marks the whole text as changed, so that it is laid out again for the new resolution.
    letter->markContentsDirty(0, letter->characterCount());
    ui_->EditMDI->setVisible(merged_);
    ui_->pnImg->setVisible(!merged_);
    QSize content = ui_->EditMDI->size();
    if (!merged_) {
        const int high = kind() == kNoticeEnvelope ? 1100 * 500 / 1100 : 1100;
        ui_->pnImg->setGeometry(0, 0, p * 800 / 100, p * high / 100);
        ui_->imgPreview->setGeometry(0, 0, ui_->pnImg->width(), ui_->pnImg->height());
        content = ui_->pnImg->size();
        // Draws the page anew at the new size instead of stretching the old picture. There is no
        // loop: drawPreview() makes a picture of exactly this size and does not call applyZoom().
        if (customer_ && !preview_.isNull() && preview_.size() != content)
            drawPreview();
    }
    ui_->scRE->widget()->resize(content + QSize(50, 50));
}

void NoticeTab::zoomIn() {
    // Only the index is moved; its change signal runs applyZoom().
    if (ui_->cboReportSize->currentIndex() < ui_->cboReportSize->count() - 1)
        ui_->cboReportSize->setCurrentIndex(ui_->cboReportSize->currentIndex() + 1);
}

void NoticeTab::zoomOut() {
    if (ui_->cboReportSize->currentIndex() > 0)
        ui_->cboReportSize->setCurrentIndex(ui_->cboReportSize->currentIndex() - 1);
}
