/*
 * Edits the login, password and grade of consultants through a RightsStore and lists them in a
 * grid. openListing copies the store's listing into rows_, and from then on grid row r stands for
 * rows_[r] and showStoredGrade looks grades up there. The combo's text carries the code in
 * brackets; saving and deleting extract it with codeOf and ask the store itself, not rows_,
 * whether a login exists. After a successful change the listing is read again. The controls' keys
 * pass through eventFilter and handleKey first, and database errors end as a message in the
 * constructor and the two button handlers.
 */
#include "shell/rights_form.h"

#include "core/db.h"
#include "core/helpers.h"
#include "shell/main_frame.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"

#include "ui_rights_form.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

TRegWrite::TRegWrite(TfrmMain& frame, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TRegWrite>()), store_(frame.acSocket) {
    ui_->setupUi(this);
    pnTitle = ui_->pnTitle;
    cbAgent = ui_->cbAgent;
    txtPW = ui_->txtPW;
    txtGrade = ui_->txtGrade;
    btnSave = ui_->btnSave;
    btnDelete = ui_->btnDelete;
    btnClose = ui_->btnClose;
    dbgPum = ui_->dbgPum;
    // Row height follows the dialog font: a 16 pixel font gives 24 pixel rows.
    dbgPum->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);

    connect(btnSave, &QPushButton::clicked, this, &TRegWrite::btnSaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TRegWrite::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &TRegWrite::btnCloseClick);
    // Picking the row that is already current must refill the fields too, so the mouse signals are
    // used rather than a change of the current cell. Moves by keyboard are picked up in
    // eventFilter.
    connect(dbgPum, &QTableWidget::cellPressed, this, [this] { takeCurrentRow(); });
    connect(dbgPum, &QTableWidget::cellClicked, this, [this] { takeCurrentRow(); });
    connect(dbgPum, &QTableWidget::cellDoubleClicked, this, [this] { takeCurrentRow(); });
    for (QObject* o : std::initializer_list<QObject*>{cbAgent, cbAgent->lineEdit(), txtPW, txtGrade, btnSave,
                                                      btnDelete, btnClose, dbgPum})
        o->installEventFilter(this);

    // A consultant picked from the list shows that consultant's stored grade.
    connect(cbAgent, &QComboBox::activated, this, [this] { showStoredGrade(RightsStore::codeOf(cbAgent->currentText())); });

    // The listing has to come before the first showStoredGrade, which searches rows_ and would
    // show grade 6 for everyone while it is empty.
    try {
        openListing();
        cbAgent->addItems(store_.consultantItems());
        if (cbAgent->count() > 0) {
            cbAgent->setCurrentIndex(0);
            showStoredGrade(RightsStore::codeOf(cbAgent->currentText()));
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    SetHangulInput(this, true);
}

// Answers from rows_ without a database query, so it is as fresh as the last openListing.
void TRegWrite::showStoredGrade(const QString& code) {
    for (const RightsRow& row : rows_) {
        if (row.code != code)
            continue;
        bool ok = false;
        // A text such as " 3 " gives 3, while "", "x" and "9" all end as 6, so the spin box gets a
        // value from 1 to 6.
        const int grade = row.grade.trimmed().toInt(&ok);
        txtGrade->setValue(ok && grade >= 1 && grade <= 6 ? grade : 6);
        txtPW->setPlaceholderText(row.hasLogin ? "바꿀 때만 입력" : QString());
        return;
    }
    // Reached for a code that is not in the listing, including the empty code of a text without
    // brackets; it clears a hint left by the previous consultant.
    txtGrade->setValue(6);
    txtPW->setPlaceholderText(QString());
}

TRegWrite::~TRegWrite() {
    // The combo box can still report an activation while its line edit loses
    // the focus during the teardown of the children, after this form's
    // members are gone.
    disconnect(cbAgent, nullptr, this, nullptr);
}

// If the store throws, rows_ and the grid both keep their old contents and still match; the
// callers in this form catch DbError.
void TRegWrite::openListing() {
    rows_ = store_.listing();
    // Going through zero rows makes the table delete its old items; it also owns the new ones set
    // below.
    dbgPum->setRowCount(0);
    dbgPum->setRowCount(int(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        dbgPum->setItem(r, 0, new QTableWidgetItem(rows_[r].code));
        dbgPum->setItem(r, 1, new QTableWidgetItem(rows_[r].name));
        dbgPum->setItem(r, 2, new QTableWidgetItem(rows_[r].grade));
    }
    if (!rows_.isEmpty())
        dbgPum->setCurrentCell(0, 0);
}

void TRegWrite::takeCurrentRow() {
    const int r = dbgPum->currentRow();
    // currentRow is -1 when the grid has no current cell, as with an empty listing.
    if (r < 0 || r >= rows_.size())
        return;
    const RightsRow& row = rows_[r];
    // setEditText does not emit activated, so the grade has to be shown by the explicit call
    // below.
    cbAgent->setEditText(RightsStore::itemText(row.name, row.code));
    // The stored password is never shown: the field sets a new one.
    txtPW->clear();
    showStoredGrade(row.code);
}

void TRegWrite::btnSaveClick() {
    const QString text = cbAgent->currentText();
    if (text.trimmed().isEmpty()) {
        ZRSys->Dlg->MsgBox("상담자를 입력하십시오", "상담자 없음");
        cbAgent->setFocus();
        return;
    }
    const QString code = RightsStore::codeOf(text);
    try {
        // A text without a bracketed code counts as no login, so with a blank password the
        // password message comes first and the code message only on the next try.
        const bool exists = !code.isEmpty() && store_.hasLogin(code);
        // A new login needs a password; a blank field keeps an existing one.
        if (txtPW->text().trimmed().isEmpty() && !exists) {
            ZRSys->Dlg->MsgBox("패스워드를 입력하십시오", "패스워드 없음");
            txtPW->setFocus();
            return;
        }
        if (code.isEmpty()) {
            ZRSys->Dlg->MsgBox("상담코드가 있는 상담자를 선택하십시오.", "상담코드 없음");
            cbAgent->setFocus();
            return;
        }
        // The password is not blank here, because a blank one without an existing login has
        // already returned above.
        if (!exists) {
            store_.insert(code, txtPW->text(), txtGrade->value());
            txtPW->clear();   // the password is not kept on the screen
            openListing();
        } else if (ZRSys->Dlg->ConfirmMsg("중복된 코드입니다. 기존 자료를 입력된 내용으로 변경할까요?", "상담코드 중복") ==
                   QMessageBox::Yes) {
            // When the update is refused the password and the grid stay as they are, so the entry
            // can be corrected and saved again.
            if (ZRSys->Dlg->ShowResult(store_.update(code, txtPW->text(), txtGrade->value()))) {
                txtPW->clear();
                openListing();
            }
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

void TRegWrite::btnDeleteClick() {
    const QString text = cbAgent->currentText();
    if (text.trimmed().isEmpty())
        return;
    const QString code = RightsStore::codeOf(text);
    try {
        // The else branch takes both a consultant without a login and a text without a bracketed
        // code.
        if (!code.isEmpty() && store_.hasLogin(code)) {
            if (ZRSys->Dlg->ConfirmMsg("참으로 이 권한자를 삭제하시겠습니까?", "권한자 삭제") == QMessageBox::Yes) {
                if (ZRSys->Dlg->ShowResult(store_.remove(code)))
                    openListing();
            }
        } else {
            ZRSys->Dlg->MsgBox("권한자에 없는 상담코드입니다", "권한자 삭제");
            cbAgent->setFocus();
            cbAgent->lineEdit()->selectAll();
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

void TRegWrite::btnCloseClick() { close(); }

// Returns true when the key is used up and must not reach the control. Enter on a button or in the
// grid, and F8 in the combo, the grade or the grid, fall through to false and keep their normal
// effect.
bool TRegWrite::handleKey(QObject* watched, QKeyEvent* key) {
    const bool inCombo = watched == cbAgent || watched == cbAgent->lineEdit();
    const bool inButtons = watched == btnSave || watched == btnDelete || watched == btnClose;
    // Enter walks from combo to password to grade to Save. Using the key up here keeps the dialog
    // from taking it as a press of its default button.
    if (IsEnterKey(key)) {
        if (inCombo) {
            txtPW->setFocus();
            return true;
        }
        if (watched == txtPW) {
            txtGrade->setFocus();
            return true;
        }
        if (watched == txtGrade) {
            btnSave->setFocus();
            return true;
        }
    }
    // F4 saves from every control; the combo box would otherwise open its list.
    if (key->key() == Qt::Key_F4) {
        btnSaveClick();
        return true;
    }
    if (key->key() == Qt::Key_F8 && (watched == txtPW || inButtons)) {
        btnDeleteClick();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        if (watched == txtPW || watched == txtGrade || inButtons || watched == dbgPum)
            close();
        return true;   // elsewhere Esc does nothing
    }
    return false;
}

bool TRegWrite::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    // The release is used because the grid has moved its current row by then; at the press it
    // would still be the old one. The event then goes on to the base class.
    if (event->type() == QEvent::KeyRelease && watched == dbgPum)
        takeCurrentRow();
    return QDialog::eventFilter(watched, event);
}

void TRegWrite::keyPressEvent(QKeyEvent* event) {
    // Esc is handled per control above; the dialog's own Esc would close
    // from anywhere.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
