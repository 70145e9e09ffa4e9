// The text library tab of TSendSMSForm: browsing, a new text, a change,
// cancel, save, delete and the insertion into the template.
#include "core/db.h"
#include "payments/ui/send_sms_form.h"
#include "widgets/msgbox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace payments;

namespace {
// A row just inserted by btnNewClick has no items yet; its cells read as empty text.
QString textAt(const QTableWidget* g, int r, int c) {
    const QTableWidgetItem* i = g->item(r, c);
    return i ? i->text() : QString();
}
void setRow(QTableWidget* g, int r, const Emoticon& e) {
    g->setItem(r, 0, new QTableWidgetItem(e.category));
    g->setItem(r, 1, new QTableWidgetItem(e.title));
    g->setItem(r, 2, new QTableWidgetItem(e.text));
    // The key is stored as text in the hidden column and turned back into a number by
    // showLibraryRow.
    g->setItem(r, 3, new QTableWidgetItem(QString::number(e.seq)));
}
}  // namespace

// Lets a DbError pass to the constructor, which reports it. The first row is shown explicitly
// because only a mouse click fires cellClicked; an empty library leaves currentRow_ at -1.
void TSendSMSForm::loadLibrary() {
    const QVector<Emoticon> all = LoadEmoticons(db_);
    grdIMOView->setRowCount(int(all.size()));
    for (int r = 0; r < all.size(); ++r)
        setRow(grdIMOView, r, all[r]);
    if (!all.isEmpty()) {
        grdIMOView->selectRow(0);
        currentRow_ = 0;
        showLibraryRow(0);
    }
}

void TSendSMSForm::showLibraryRow(int row) {
    // A row outside the grid, such as -1 after the last text is deleted, clears title, text and
    // key but leaves the category as it was.
    if (row < 0 || row >= grdIMOView->rowCount()) {
        txtName->clear();
        txtNY->clear();
        currentSeq_ = 0;
        return;
    }
    cbBR->setCurrentText(textAt(grdIMOView, row, 0));
    txtName->setText(textAt(grdIMOView, row, 1));
    txtNY->setPlainText(textAt(grdIMOView, row, 2));
    currentSeq_ = textAt(grdIMOView, row, 3).toInt();
}

void TSendSMSForm::setEditing(bool editing) {
    btnMod->setEnabled(!editing);
    btnCan->setEnabled(editing);
    btnSave->setEnabled(editing);
}

// Clicking a row ends an edit in progress: the mode is reset and the fields take the clicked row's
// values.
void TSendSMSForm::grdIMOViewMouseUp() {
    pendingNewRow_ = -1;
    newMode_ = false;
    currentRow_ = grdIMOView->currentRow();
    showLibraryRow(currentRow_);
    setEditing(false);
}

void TSendSMSForm::btnNewClick() {
    setEditing(true);
    // Only one unsaved row is kept. With five saved texts, New adds row 5; a second New removes
    // row 5 and adds it again.
    if (pendingNewRow_ >= 0)
        grdIMOView->removeRow(pendingNewRow_);
    const int r = grdIMOView->rowCount();
    grdIMOView->insertRow(r);
    grdIMOView->selectRow(r);
    pendingNewRow_ = currentRow_ = r;
    txtName->clear();
    txtNY->clear();
    newMode_ = true;
    cbBR->setFocus();
}

void TSendSMSForm::btnModClick() {
    newMode_ = false;
    // Kept for two uses: btnCanClick puts these values back, and btnSaveClick passes the old title
    // to UpdateEmoticon, because the title itself may be changed.
    savedCategory_ = cbBR->currentText();
    savedTitle_ = txtName->text();
    savedText_ = txtNY->toPlainText();
    setEditing(true);
    currentRow_ = grdIMOView->currentRow();
    txtName->setFocus();
}

void TSendSMSForm::btnCanClick() {
    setEditing(false);
    // No pending row means an existing text was being changed, so its fields are restored.
    // Otherwise the unsaved row is removed and the row that is now current is shown.
    if (pendingNewRow_ < 0) {
        cbBR->setCurrentText(savedCategory_);
        txtName->setText(savedTitle_);
        txtNY->setPlainText(savedText_);
    } else {
        grdIMOView->removeRow(pendingNewRow_);
        currentRow_ = grdIMOView->currentRow();
        showLibraryRow(currentRow_);
    }
    if (currentRow_ >= 0)
        grdIMOView->selectRow(currentRow_);
    newMode_ = false;
    pendingNewRow_ = -1;
}

void TSendSMSForm::btnSaveClick() {
    // The title is trimmed, so one made of blanks counts as missing; the text keeps its blanks and
    // line breaks.
    Emoticon e{cbBR->currentText(), txtName->text().trimmed(), txtNY->toPlainText(), 0};
    if (e.title.isEmpty()) {
        ZRSys->Dlg->Warning("제목을 입력해 주세요");
        txtName->setFocus();
        return;
    }
    try {
        // Both calls return the key to use from here on; it goes into currentSeq_ and the row. On
        // an error the form stays in edit mode with the input intact.
        e.seq = newMode_ ? InsertEmoticon(db_, e) : UpdateEmoticon(db_, savedTitle_, currentSeq_, e);
    } catch (const DbError& err) {
        ZRSys->Dlg->ShowError(err.message());
        return;
    }
    setEditing(false);
    newMode_ = false;
    pendingNewRow_ = -1;
    currentSeq_ = e.seq;
    if (currentRow_ >= 0 && currentRow_ < grdIMOView->rowCount())
        setRow(grdIMOView, currentRow_, e);
    currentRow_ = grdIMOView->currentRow();
}

void TSendSMSForm::btnDelClick() {
    const QString title = txtName->text().trimmed();
    if (ZRSys->Dlg->ConfirmMsg("제목: " + title + "\r\r이 이모티콘을 정말 삭제하시겠습니까?", "삭제확인") !=
        QMessageBox::Yes)
        return;
    // The row leaves the grid only after the database has deleted the text, so a failure keeps
    // both in step.
    try {
        DeleteEmoticon(db_, title, currentSeq_);
    } catch (const DbError& err) {
        ZRSys->Dlg->ShowError(err.message());
        return;
    }
    setEditing(false);
    if (grdIMOView->currentRow() >= 0)
        grdIMOView->removeRow(grdIMOView->currentRow());
    newMode_ = false;
    pendingNewRow_ = -1;
    currentRow_ = grdIMOView->currentRow();
    if (currentRow_ >= 0)
        grdIMOView->selectRow(currentRow_);
    showLibraryRow(currentRow_);
}

// Inserts at the cursor, replacing any selected template text; the change signal then refreshes
// the preview.
void TSendSMSForm::btnInsertClick() { SendSMS->insertPlainText(txtNY->toPlainText()); }
