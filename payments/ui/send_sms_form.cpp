/*
 * Shows the message form with its target grid, text library and sending panel. The grid is the
 * working copy of the targets: openers fill it, the user edits it, and total, preview and sending
 * read it back. Choosing a company copies its account, callback number, name and code into fields,
 * some of them hidden, and sending takes its values from those fields. An opener therefore sets
 * targets, fills the company list and then chooses a company, in that order. Changes to the
 * template, the first row or the company rebuild the preview.
 */
#include "payments/ui/send_sms_form.h"

#include "core/won.h"
#include "ui_send_sms_form.h"

#include "core/db.h"
#include "core/helpers.h"
#include "payments/own_company_line.h"
#include "widgets/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace payments;

namespace {

// Column order of the target grid. The header labels in buildTargets follow the same order, and
// cCount is the column count, so a new column goes before it and needs a label there.
enum Col { cSel, cName, cNo, cPhone, cDue, cAmount, cOffice, cCount };

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* i = new QTableWidgetItem(text);
    i->setTextAlignment(align);
    return i;
}

// Separate colours for the active and inactive states keep the selected row visible, in another
// shade, when the window loses activation.
void paintSelection(QTableWidget* grid) {
    QPalette p = grid->palette();
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(245, 249, 176));
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(191, 231, 188));
    p.setColor(QPalette::Active, QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    grid->setPalette(p);
}

}  // namespace

TSendSMSForm::~TSendSMSForm() = default;

TSendSMSForm::TSendSMSForm(DbConnection& db, QWidget* parent) : QDialog(parent), ui(new Ui::TSendSMSForm), db_(db) {
    ui->setupUi(this);
    setObjectName("SendSMSForm");
    // The form deletes itself on closing, so it has to be created with new and no pointer to it
    // may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(895, 535);
    ui->mainLayout->setStretch(0, 3);
    ui->mainLayout->setStretch(1, 2);
    pcSangse = ui->pcSangse;
    buildTargets();
    buildLibrary();
    buildSmsPanel();
    connect(pcSangse, &QTabWidget::currentChanged, this, [this](int i) {
        btnSelAll->setVisible(i == 0);
        btnDeSel->setVisible(i == 0);
    });
    // Setting the template fires textChanged, which already writes a preview; the next line then
    // replaces that with the raw template, as there are no targets yet.
    SendSMS->setPlainText(kDefaultSmsTemplate);
    edtSendMsg->setPlainText(kDefaultSmsTemplate);
    edtPartner_id->setText(WebOfficeSettings::Read().partnerId);
    // A failed library read is reported but does not stop the form from opening; sending does not
    // depend on the library.
    try {
        loadLibrary();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    cbCallCenter->addItems(LoadCallbackNumbers());
    // Filling an empty combo box selects its first entry. That choice is undone and the callback
    // cleared so that the form starts without a sender number.
    cbCallCenter->setCurrentIndex(-1);
    edtSmsCallback->clear();
}

void TSendSMSForm::buildTargets() {
    grdCustomView = ui->grdCustomView;
    lbTotal = ui->lbTotal;
    btnSelAll = ui->btnSelAll;
    btnDeSel = ui->btnDeSel;
    grdCustomView->setColumnCount(cCount);
    grdCustomView->setHorizontalHeaderLabels({"선택", "고객명", "고객번호", "휴대폰", "예정일", "금액", "사업장코드"});
    grdCustomView->verticalHeader()->hide();
    grdCustomView->setSelectionBehavior(QAbstractItemView::SelectRows);
    paintSelection(grdCustomView);
    connect(btnSelAll, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(btnDeSel, &QPushButton::clicked, this, [this] { setAll(false); });
    // Edits in the grid feed straight into the total and the preview. The preview depends on row 0
    // only, and ticking its box changes no text, so that column is left out.
    connect(grdCustomView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == cAmount)
            updateTotal();
        if (i->row() == 0 && i->column() != cSel)
            RefreshPreview();
    });
}

void TSendSMSForm::buildLibrary() {
    grdIMOView = ui->grdIMOView;
    cbBR = ui->cbBR;
    txtName = ui->txtName;
    txtNY = ui->txtNY;
    btnNew = ui->btnNew;
    btnMod = ui->btnMod;
    btnCan = ui->btnCan;
    btnSave = ui->btnSave;
    btnDel = ui->btnDel;
    btnInsert = ui->btnInsert;
    grdIMOView->setColumnCount(4);
    grdIMOView->setHorizontalHeaderLabels({"분류", "제목", "이모티콘", "SEQ"});
    // The SEQ column is hidden but needed: showLibraryRow reads the key for later updates and
    // deletions from it.
    grdIMOView->setColumnHidden(3, true);
    grdIMOView->verticalHeader()->hide();
    grdIMOView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdIMOView->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdIMOView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    paintSelection(grdIMOView);
    txtNY->setMaximumHeight(80);
    // Cancel and save stay disabled until New or Modify starts an edit through setEditing.
    btnCan->setEnabled(false);
    btnSave->setEnabled(false);
    connect(grdIMOView, &QTableWidget::cellClicked, this, [this] { grdIMOViewMouseUp(); });
    connect(btnNew, &QPushButton::clicked, this, &TSendSMSForm::btnNewClick);
    connect(btnMod, &QPushButton::clicked, this, &TSendSMSForm::btnModClick);
    connect(btnCan, &QPushButton::clicked, this, &TSendSMSForm::btnCanClick);
    connect(btnSave, &QPushButton::clicked, this, &TSendSMSForm::btnSaveClick);
    connect(btnDel, &QPushButton::clicked, this, &TSendSMSForm::btnDelClick);
    connect(btnInsert, &QPushButton::clicked, this, &TSendSMSForm::btnInsertClick);
    connect(txtName, &QLineEdit::returnPressed, txtNY, qOverload<>(&QWidget::setFocus));
}

void TSendSMSForm::buildSmsPanel() {
    edtDomain = ui->edtDomain;
    edtLicense_no = ui->edtLicense_no;
    edtLicense_id = ui->edtLicense_id;
    edtPartner_id = ui->edtPartner_id;
    edtSmsCallback = ui->edtSmsCallback;
    lbSUJNM = ui->lbSUJNM;
    lbOfficeCode = ui->lbOfficeCode;
    cbOffice = ui->cbOffice;
    cbCallCenter = ui->cbCallCenter;
    lbNum = ui->lbNum;
    SendSMS = ui->SendSMS;
    edtSendMsg = ui->edtSendMsg;
    btnSendSMS = ui->btnSendSMS;
    btnRemain = ui->btnRemain;
    btnCharge = ui->btnCharge;
    btnWeb = ui->btnWeb;
    btnJoin = ui->btnJoin;
    btnClear = ui->btnClear;
    btnClose = ui->btnClose;
    lbResult = ui->lbResult;
    // The panel receives copies of the pointers, so every control listed here must be assigned
    // before this line.
    panel_ = SmsPanel{edtDomain, edtLicense_no, edtLicense_id, edtPartner_id, edtSmsCallback, cbCallCenter, lbNum,
                      SendSMS, btnRemain, btnWeb, btnJoin, btnClear};
    // Hidden, not unused: the callback, company name and office code are kept in these controls,
    // and btnSendSMSClick reads them from there.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui->gbAccount, edtSmsCallback, lbSUJNM, lbOfficeCode})
        hidden->hide();
    lbResult->setMaximumHeight(90);

    connect(cbOffice, &QComboBox::currentIndexChanged, this, &TSendSMSForm::cbOfficePropertiesChange);
    connect(SendSMS, &QPlainTextEdit::textChanged, this, &TSendSMSForm::RefreshPreview);
    connect(btnSendSMS, &QPushButton::clicked, this, &TSendSMSForm::btnSendSMSClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnCharge, &QPushButton::clicked, this, [this] {
        // The library is asked for only when a company with a domain is chosen; without a domain,
        // or without the library, the button does nothing.
        if (WebOfficeLibrary* lib = edtDomain->text().isEmpty() ? nullptr : SmsPanel::library())
            lib->smsSearch(panel_.account());
    });
    panel_.bind(this);
}

// ------------------------------------------------------------ opener's steps

void TSendSMSForm::SetTargets(const QVector<SmsTarget>& rows) {
    // Blocks itemChanged while the rows are built; otherwise cells would refresh total and preview
    // from half-filled rows. Both are brought up to date once at the end instead.
    const QSignalBlocker block(grdCustomView);
    grdCustomView->setRowCount(0);
    grdCustomView->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const SmsTarget& t = rows[r];
        auto* sel = cell(QString());
        sel->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sel->setCheckState(t.selected ? Qt::Checked : Qt::Unchecked);
        grdCustomView->setItem(r, cSel, sel);
        grdCustomView->setItem(r, cName, cell(t.name));
        auto* no = cell(t.customerNo);
        // The customer number identifies the row's customer, so it is the one text column the user
        // cannot edit.
        no->setFlags(no->flags() & ~Qt::ItemIsEditable);
        grdCustomView->setItem(r, cNo, no);
        grdCustomView->setItem(r, cPhone, cell(t.mobile, Qt::AlignCenter));
        grdCustomView->setItem(r, cDue, cell(t.dueDate, Qt::AlignCenter));
        grdCustomView->setItem(r, cAmount, cell(t.amount, Qt::AlignRight | Qt::AlignVCenter));
        grdCustomView->setItem(r, cOffice, cell(t.officeCode, Qt::AlignCenter));
    }
    if (!rows.isEmpty())
        grdCustomView->selectRow(0);
    updateTotal();
    RefreshPreview();
}

// Reads the grid back, including the user's edits. Unticked rows are returned too, with selected
// false, so a caller has to look at that flag. A missing cell reads as empty text or as not
// ticked.
QVector<SmsTarget> TSendSMSForm::Targets() const {
    QVector<SmsTarget> out;
    auto text = [this](int r, int c) {
        const QTableWidgetItem* i = grdCustomView->item(r, c);
        return i ? i->text() : QString();
    };
    for (int r = 0; r < grdCustomView->rowCount(); ++r) {
        SmsTarget t;
        const QTableWidgetItem* sel = grdCustomView->item(r, cSel);
        t.selected = sel && sel->checkState() == Qt::Checked;
        t.name = text(r, cName);
        t.customerNo = text(r, cNo);
        t.mobile = text(r, cPhone);
        t.dueDate = text(r, cDue);
        t.amount = text(r, cAmount);
        t.officeCode = text(r, cOffice);
        out << t;
    }
    return out;
}

void TSendSMSForm::FillOffices() {
    // Without the block the first added item would become current and load that company's account.
    // Since the fields are not touched here, a call to SelectOffice has to follow to bring them in
    // line with the list.
    const QSignalBlocker block(cbOffice);
    cbOffice->clear();
    try {
        const QStringList lines = OwnCompanyLines(db_);
        const QStringList shown = OwnCompanyShownTexts(lines);
        // Each item shows the short text and carries the full company line as its data, from which
        // cbOfficePropertiesChange rebuilds the company.
        for (int i = 0; i < lines.size(); ++i)
            cbOffice->addItem(shown[i], lines[i]);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    cbOffice->setCurrentIndex(-1);
}

void TSendSMSForm::SelectOffice(int index) {
    cbOffice->setCurrentIndex(index);
    // The combo box signals only a real change of index. After FillOffices the index is already
    // -1, so SelectOffice(-1) would signal nothing and leave the old company's fields standing
    // without this call.
    cbOfficePropertiesChange();
}

void TSendSMSForm::SelectOfficeForWorkplace(const QString& code) {
    QStringList lines;
    // The lines are collected in combo box order, so the index found in them is also the combo box
    // index.
    for (int i = 0; i < cbOffice->count(); ++i)
        lines << cbOffice->itemData(i).toString();
    SelectOffice(LineIndexForWorkplace(lines, code.trimmed()));
}

void TSendSMSForm::cbOfficePropertiesChange() {
    const OwnCompany c =
        OwnCompany::FromLine(cbOffice->currentIndex() < 0 ? QString() : cbOffice->currentData().toString());
    const bool none = cbOffice->currentIndex() < 0;
    edtDomain->setText(c.groupAddress);
    edtLicense_no->setText(c.linkKey);
    edtLicense_id->setText(c.userId);
    // With no company chosen the callback is emptied explicitly, which makes btnSendSMSClick stop
    // before sending.
    edtSmsCallback->setText(none ? QString() : c.phone);
    lbSUJNM->setText(c.name);
    lbOfficeCode->setText(c.officeCode);
    // Comes last because the preview takes the company name from the label set just above.
    RefreshPreview();
}

void TSendSMSForm::RefreshPreview() {
    // Writes to edtSendMsg, not to SendSMS, whose textChanged leads here; writing the template
    // itself would call this method again.
    edtSendMsg->setPlainText(SmsPreview(SendSMS->toPlainText(), Targets(), lbSUJNM->text()));
}

void TSendSMSForm::setAll(bool on) {
    // Ticks affect neither total nor preview, so the grid's signals can be blocked without
    // refreshing anything afterwards.
    const QSignalBlocker block(grdCustomView);
    for (int r = 0; r < grdCustomView->rowCount(); ++r)
        if (QTableWidgetItem* i = grdCustomView->item(r, cSel))
            i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Adds up the amounts of all rows, ticked or not. Text that is not an amount throws
// ConversionError before the label is changed; a sum of zero is shown as blank.
void TSendSMSForm::updateTotal() {
    qint64 sum = 0;
    for (int r = 0; r < grdCustomView->rowCount(); ++r)
        if (const QTableWidgetItem* i = grdCustomView->item(r, cAmount)) {
            const auto amount = Won::Parse(i->text(), Won::Empty::Zero);
            if (!amount)
                throw ConversionError(i->text());
            sum += amount->value();
        }
    lbTotal->setText(sum ? Won(sum).text() : QString());
}

// ------------------------------------------------------------ sending

void TSendSMSForm::btnSendSMSClick() {
    lbResult->clear();
    WebOfficeAccount a{edtDomain->text(), edtLicense_no->text(), edtLicense_id->text(), edtPartner_id->text()};
    // The batch holds a pointer to the local account, so the account must live until
    // SendSmsToTargets returns.
    SmsBatch b{&a, edtSmsCallback->text(), SendSMS->toPlainText(), lbSUJNM->text(), lbOfficeCode->text(), Today()};
    // Checked before the library is requested. If both are missing, only the missing callback
    // number is reported.
    if (b.callback.isEmpty() || a.domain.isEmpty()) {
        // The form's own lines; nothing is loaded or sent.
        lbResult->addItem(b.callback.isEmpty() ? "발신번호가 없습니다" : "하이웍스 개설오피스가 없습니다");
        return;
    }
    WebOfficeLibrary* lib = SmsPanel::library();
    if (!lib) {
        lbResult->addItem("문자 서비스 라이브러리가 없어 보내지 못했습니다");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PauseBeforeWebOfficeRequest();
    const SmsBatchResult r = SendSmsToTargets(db_, *lib, b, Targets());
    QApplication::restoreOverrideCursor();
    lbResult->addItems(r.problems);
    // Leaves the last text of the batch in the preview box until the next edit rebuilds the
    // preview from the first row.
    if (!r.lastText.isEmpty())
        edtSendMsg->setPlainText(r.lastText);
}

TSendSMSForm* TSendSMSForm::Open(const SmsHandOff& h, DbConnection& db, QWidget* fallbackOwner) {
    // An owner that is null or not a widget gives null here, and the fallback becomes the parent.
    QWidget* owner = qobject_cast<QWidget*>(h.owner);
    auto* form = new TSendSMSForm(db, owner ? owner : fallbackOwner);
    if (h.modal) {
        form->exec();
        // The form has deleted itself by the time exec returns, so there is no pointer to hand
        // back.
        return nullptr;
    }
    form->SetTargets(h.targets);
    form->FillOffices();
    // The company list must be filled before this choice. With First and an empty list the index
    // is -1, which clears the account fields.
    if (h.company == SmsHandOff::Company::First)
        form->SelectOffice(form->cbOffice->count() > 0 ? 0 : -1);
    else
        form->SelectOfficeForWorkplace(h.workplaceCode);
    form->RefreshPreview();
    form->show();
    if (h.templateToFront) {
        form->pcSangse->setCurrentIndex(0);
        form->SendSMS->setFocus();
    }
    return form;
}
