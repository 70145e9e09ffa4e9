/*
 * Ties the widgets of the customer form to a shared model and to the customer and postal lookups.
 * Key presses reach per-field handlers through the router, while text changes in the two number
 * fields propose a number or look one up. Lookups fill popup lists, and a pick from one either
 * emits a signal or writes the address fields. Loading a customer is left to whoever receives the
 * signals. The handlers share state through the model: skipNumberChange, pickListActive and the
 * address line that a postal pick will fill. A DbError from a lookup is caught in the handler and
 * shown in a box.
 */
#include "ledger/ui/customer_panel.h"

#include "core/won.h"
#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/address_search.h"
#include "ledger/customer_numbers.h"
#include "ledger/resident_number.h"
#include "ledger/customer_entry_model.h"
#include "ledger/ui/entry_view_kit.h"
#include "widgets/key_router.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/pick_list.h"
#include "widgets/spin_button.h"
#include "widgets/text_grid_model.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace entry_view;

namespace {

// The birth-date half of the resident number as typed so far; a failed check
// is shown in a warning box.
bool BirthDatePartAccepted(const QString& text) {
    const QString warning = BirthDateWarning(CheckBirthDate(text));
    // An empty warning is the sign that the check passed, so the box appears only for a rejected
    // date.
    if (warning.isEmpty())
        return true;
    ZRSys->Dlg->Warning(warning);
    return false;
}

}  // namespace

CustomerPanel::CustomerPanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host)
    : QObject(host), m_(model), u_(ui), host_(host), keys_(new KeyRouter(this)) {
    // The lists are built before any key or text signal is connected, because the handlers use the
    // list pointers without a null test.
    buildLists();
    routeKeys();
    connect(u_.txtRegCFNum, &QLineEdit::textChanged, this, [this] { txtRegCFNumChange(); });
    connect(u_.txtRegCLNum, &QLineEdit::textChanged, this, [this] { txtRegCLNumChange(); });
    // Down steps forward (1) and up steps back (-1); the first argument is false for stepping by
    // number and true for stepping by name.
    connect(u_.sbCCode, &TSpinButton::downClick, this, [this] { emit stepRequested(false, 1); });
    connect(u_.sbCCode, &TSpinButton::upClick, this, [this] { emit stepRequested(false, -1); });
    connect(u_.sbCName, &TSpinButton::downClick, this, [this] { emit stepRequested(true, 1); });
    connect(u_.sbCName, &TSpinButton::upClick, this, [this] { emit stepRequested(true, -1); });
}

void CustomerPanel::buildLists() {
    // The list is given the address of the model's own rows, so a search only has to change those
    // rows and announce it; numberSearchChanged then refreshes the grid.
    sgGogaek_ = new TextPickList("sgGogaek", &m_.numberSearchRows(), host_);
    connect(&m_, &CustomerEntryModel::numberSearchChanged, sgGogaek_->gridModel(), &TextGridModel::refresh);
    sgGogaek_->setLeaveOnPress(true);
    // A double click chooses the row and leaves the list open, while the picked signal chooses it
    // and hides the list.
    connect(sgGogaek_, &QTableView::doubleClicked, this, [this] { searchListPick(false); });
    connect(sgGogaek_, &TextPickList::keyTyped, this, [this] { m_.pickListActive = false; });
    connect(sgGogaek_, &TextPickList::picked, this, [this] { searchListPick(true); });
    connect(sgGogaek_, &TextPickList::escaped, this, [this] {
        sgGogaek_->hide();
        u_.txtRegCLNum->setFocus();
    });
    // Leaving upward differs from Escape in that it also empties the sequence field, so a new
    // sequence can be typed under the same prefix.
    connect(sgGogaek_, &TextPickList::leftUpward, this, [this] {
        sgGogaek_->hide();
        u_.txtRegCLNum->clear();
        u_.txtRegCLNum->setFocus();
    });

    // The order of these columns is the order in which openCustomerPickList appends its values;
    // change both together.
    cbgGogaeg_ = new DataPickList("cbgGogaeg", "qryGogaeg",
                                  {{"고객번호", "고객번호", 55}, {"고객명", "고객명", 80}, {"주민번호", "주민번호", 90},
                                   {"세대주", "세대주", 90}, {"직장명", "직장명", 120}, {"휴대폰", "휴대폰", 95},
                                   {"주소1", "주소1", 130}, {"사업장코드", "사업장코드", 0}},
                                  host_);
    connect(cbgGogaeg_, &DataPickList::picked, this, [this] { pickCustomer(); });
    connect(cbgGogaeg_, &DataPickList::escaped, this, [this] {
        cbgGogaeg_->hide();
        u_.txtRegCLNum->setFocus();
    });

    // The ddd column has width 0, yet it has to stay in the list: zipPicked reads the area code
    // from it by name. addressEnter appends its values in this same column order.
    cbgZip_ = new DataPickList("cbgZip", "qryZip",
                               {{"우편번호", "우편번호", 55}, {"시도", "시도", 60}, {"구군", "구군", 70},
                                {"동", "동", 170}, {"번지", "번지", 250}, {"ddd", "ddd", 0}},
                               host_);
    connect(cbgZip_, &DataPickList::picked, this, [this] { zipPicked(); });
    connect(cbgZip_, &DataPickList::escaped, cbgZip_, &QWidget::hide);
}

// ===================================================================== keys and focus

void CustomerPanel::routeKeys() {
    keys_->onKeyPress({u_.txtRegCFNum, u_.txtRegCLNum},
                      [this](QWidget* w, QKeyEvent* k) { return numberKey(static_cast<QLineEdit*>(w), k); });
    keys_->onKeyPress({u_.txtRegCName}, [this](QWidget*, QKeyEvent* k) { return nameKey(k); });
    // The text is stored before residentKey runs and before the field takes in the key, so the
    // release handler can tell whether this key changed the field.
    keys_->onKeyPress({u_.txtRegFZumin, u_.txtRegLZumin}, [this](QWidget* w, QKeyEvent* k) {
        residentAtPress_.insert(w, static_cast<QLineEdit*>(w)->text());
        return residentKey(static_cast<QLineEdit*>(w), k, false);
    });
    keys_->onKeyRelease({u_.txtRegFZumin, u_.txtRegLZumin}, [this](QWidget* w, QKeyEvent* k) {
        return residentKey(static_cast<QLineEdit*>(w), k, true);
    });
    keys_->onKeyPress({u_.txtRegAdd1, u_.txtRegAdd2, u_.txtRegAdd3}, [this](QWidget* w, QKeyEvent* k) {
        if (!IsEnterKey(k))
            return false;
        // Turns the widget into the line number 1 to 3 that addressLine() and the model's
        // addressLine use.
        addressEnter(w == u_.txtRegAdd1 ? 1 : w == u_.txtRegAdd2 ? 2 : 3);
        return true;
    });
    // The focus colour of the plain fields; the editors inside combo boxes
    // are left alone.
    QList<QWidget*> fields;
    for (QLineEdit* e : u_.pnlRegCustom->findChildren<QLineEdit*>())
        if (!(e->parentWidget() && e->parentWidget()->inherits("QComboBox")))
            fields << e;
    for (QComboBox* c : u_.pnlRegCustom->findChildren<QComboBox*>())
        fields << c;
    // The host's base colour is read at each focus change, not once here, so a later palette
    // change is followed.
    keys_->onFocus(fields, [this](QWidget* w, bool in) { focusColour(w, in, host_->palette().color(QPalette::Base)); });
}

// Returns true for a key that was acted on and false for one left to the field. Enter means
// different things in the two halves: in the prefix it searches numbers, in the sequence it asks
// for the customer to be loaded.
bool CustomerPanel::numberKey(QLineEdit* field, QKeyEvent* k) {
    const bool enter = IsEnterKey(k), esc = k->key() == Qt::Key_Escape;
    if (field == u_.txtRegCFNum) {
        if (enter) {
            numberSearch();
            return true;
        }
        if (esc) {
            sgGogaek_->hide();
            return true;
        }
        if (k->key() == Qt::Key_F1) {
            openCustomerPickList(false);
            return true;
        }
        // Ordinary typing in the prefix ends the pick-list state; in the sequence field only Enter
        // and Escape do so.
        m_.pickListActive = false;
        return false;
    }
    if (enter || esc)
        m_.pickListActive = false;
    if (enter) {
        emit loadRequested();
        u_.txtRegCName->setFocus();
        return true;
    }
    if (esc) {
        sgGogaek_->hide();
        return true;
    }
    return false;
}

bool CustomerPanel::nameKey(QKeyEvent* k) {
    if (IsEnterKey(k)) {
        // During entry of a new customer, or while saving is possible, the name is data and Enter
        // moves on to the resident number. Otherwise the name is a search term and Enter opens the
        // list, as F1 does in either case.
        if (u_.btnInputNew->isChecked() || u_.btnSave->isEnabled())
            u_.txtRegFZumin->setFocus();
        else
            openCustomerPickList(true);
        return true;
    }
    if (k->key() == Qt::Key_F1) {
        openCustomerPickList(true);
        return true;
    }
    return false;
}

// Called for both press and release. A press handles Enter only and checks the half being left; a
// release handles the automatic move once a half is full. An empty half passes the Enter check, so
// the resident number can be left out.
bool CustomerPanel::residentKey(QLineEdit* field, QKeyEvent* k, bool released) {
    const bool front = field == u_.txtRegFZumin;
    if (!released) {
        if (!IsEnterKey(k))
            return false;
        if (front) {
            if (u_.txtRegFZumin->text().trimmed().isEmpty() || BirthDatePartAccepted(u_.txtRegFZumin->text()))
                u_.txtRegLZumin->setFocus();
            else
                u_.txtRegFZumin->selectAll();
        } else {
            // The back half cannot be checked alone, so both halves are joined; on failure the
            // focus returns to the front half, where correction starts.
            if (u_.txtRegLZumin->text().trimmed().isEmpty() ||
                CheckResidentNumber(u_.txtRegFZumin->text() + u_.txtRegLZumin->text())) {
                u_.txtRegAdd1->setFocus();
            } else {
                u_.txtRegFZumin->setFocus();
                u_.txtRegFZumin->selectAll();
            }
            SetHangulMode(host_);
        }
        return true;
    }
    // Moving on by itself reacts to typed characters only, not to Enter or
    // to the focus arriving with a key; and only to a key that changed this
    // field (not ctrl+a, not the release of a key pressed in another field),
    // so that the warning comes once per change.
    const auto pressed = residentAtPress_.find(field);
    const bool changed = pressed != residentAtPress_.end() && pressed.value() != field->text();
    // Removed on each release, so that one press accounts for at most one move or warning.
    residentAtPress_.remove(field);
    if (!changed || k->text().isEmpty() || IsEnterKey(k) || k->isAutoRepeat())
        return false;
    // With "90010" stored at the press and "900101" in the field at the release, the text has
    // changed and has six characters, so the focus moves to the back half. The date itself is
    // checked only on Enter; here the joined number is tested once the back half has seven
    // characters.
    if (front && u_.txtRegFZumin->text().size() == 6) {
        u_.txtRegLZumin->setFocus();
    } else if (!front && u_.txtRegLZumin->text().size() == 7) {
        if (CheckResidentNumber(u_.txtRegFZumin->text() + u_.txtRegLZumin->text())) {
            u_.txtRegAdd1->setFocus();
        } else {
            ZRSys->Dlg->MsgBox("주민등록번호가 잘못되었습니다.", "확인", QMessageBox::Warning, QMessageBox::Ok);
            u_.txtRegFZumin->setFocus();
            u_.txtRegFZumin->selectAll();
        }
    }
    return false;
}

// ===================================================================== numbers

void CustomerPanel::txtRegCFNumChange() {
    if (m_.skipNumberChange || !m_.db())
        return;
    const QString prefix = u_.txtRegCFNum->text();
    // Courier numbers carry a dash: in "123-0001", left(3) gives "123" and mid(4, 4) gives "0001".
    // When both fields already show the number of the current courier row, no new number is
    // proposed over it.
    const QModelIndex courier = u_.sgHTH->currentIndex();
    const auto* courierModel = qobject_cast<const TextGridModel*>(u_.sgHTH->model());
    if (courier.isValid() && courierModel) {
        const QString n = m_.courierList().cell(courierModel->gridRow(courier.row()), 1);
        if (!n.isEmpty() && n.left(3) == prefix && n.mid(4, 4) == u_.txtRegCLNum->text())
            return;
    }
    if (prefix.size() != 3)
        return;
    // Sent before the sequence is written, because writing it can look up and load a customer,
    // whose fields a later clearing would empty.
    emit newNumberStarted();
    try {
        const NumberProposal p = CustomerNumbers(*m_.db()).propose(prefix);
        if (p.prefixFull) {
            // Once, and no existing number is put into the sequence field.
            ZRSys->Dlg->MsgBox("고객번호 앞 3자리의 숫자를 다른 것으로 바꾸십시오", "고객번호 초과",
                               QMessageBox::NoIcon, QMessageBox::Ok);
            u_.txtRegCLNum->clear();
            u_.txtRegCFNum->setFocus();
            u_.txtRegCFNum->selectAll();
            return;
        }
        // A changed text runs txtRegCLNumChange at once, inside this call. The focus is set
        // afterwards, so it ends in the sequence field with the proposal selected, ready to be
        // overtyped.
        u_.txtRegCLNum->setText(p.sequence);
        u_.txtRegCLNum->setFocus();
        u_.txtRegCLNum->selectAll();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

void CustomerPanel::txtRegCLNumChange() {
    // A set flag is used up here: this one change passes without a lookup. txtRegCFNumChange only
    // reads the flag and leaves it set.
    if (m_.skipNumberChange) {
        m_.skipNumberChange = false;
        return;
    }
    // The lookup waits for a full number, three plus four characters; "123" with "001" does
    // nothing yet.
    if (u_.txtRegCFNum->text().size() == 3 && u_.txtRegCLNum->text().size() == 4 && m_.db()) {
        emit sequenceCompleted();
        try {
            const auto found = CustomerNumbers(*m_.db()).find(number());
            if (found) {
                m_.setMode(CustomerEntryModel::Mode::Existing);
                // A stored number with a nonzero total leads to collection entry, with the load
                // requested before the collection starts. A zero total leads to new entry,
                // switching to its tab only if that mode was not already chosen.
                if (found->total != 0) {
                    u_.btnInputIncom->setChecked(true);
                    if (u_.btnIncom->isEnabled()) {
                        emit loadRequested();
                        emit collectionRequested();
                    }
                } else {
                    if (!u_.btnInputNew->isChecked()) {
                        u_.btnInputNew->setChecked(true);
                        u_.pcBuga->setCurrentWidget(u_.tsHTH);
                    }
                    emit loadRequested();
                    u_.txtRegCName->setFocus();
                }
            } else {
                m_.setMode(CustomerEntryModel::Mode::FreeNumber);
                // For a free number the cursor goes to the name only while saving is possible;
                // otherwise the focus stays where it is.
                if (u_.btnSave->isEnabled()) {
                    u_.txtRegCName->setFocus();
                    u_.txtRegCName->selectAll();
                }
            }
        } catch (const DbError& e) {
            ZRSys->Dlg->ShowError(e.message());
        }
    }
    m_.skipNumberChange = true;
}

void CustomerPanel::numberSearch() {
    emit newNumberStarted();
    const QString prefix = u_.txtRegCFNum->text().trimmed();
    try {
        m_.searchNumbers(prefix);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    // The model is searched even for a blank prefix, but the list pops up only when there is a
    // prefix and a database.
    if (prefix.isEmpty() || !m_.db())
        return;
    // Width 0 hides a column. The fitting has to follow, since setting the widths again would undo
    // any widening.
    setColumnWidths(sgGogaek_, {23, 55, 80, 90, 70, 120, 95, 130, 0, 50, 0});
    fitColumns(sgGogaek_, {1}, "000-0000");
    fitColumns(sgGogaek_, {3}, "000000-0000000");
    const QPoint at = u_.pnlRegCustom->mapTo(host_, QPoint(1, u_.Panel2->height()));
    sgGogaek_->popUp(QRect(at.x(), at.y(), 740, 200));
    sgGogaek_->setFocus();
    sgGogaek_->setCurrentIndex(sgGogaek_->gridModel()->index(0, 1));
    m_.pickListActive = false;
}

// Fills the customer list by number prefix or by name and pops it up under the number bar. The
// postal list is hidden first, even when there is no database.
void CustomerPanel::openCustomerPickList(bool byName) {
    cbgZip_->hide();
    if (!m_.db())
        return;
    // Puts each row into the column order of cbgGogaeg_. It is captured by value in the page
    // loader below, which runs after this method has returned.
    auto shown = [](const QVector<CustomerPickRow>& rows) {
        QVector<QVector<QVariant>> data;
        for (const CustomerPickRow& r : rows)
            data.append({DisplayCustomerNumber(r.number), r.name, r.resident, r.head, r.workplace, r.mobile,
                         r.address, r.officeCode});
        return data;
    };
    try {
        CustomerNumbers numbers(*m_.db());
        if (!byName) {
            cbgGogaeg_->setRows(shown(numbers.pickByNumber(u_.txtRegCFNum->text())));
        } else {
            // A short name matches thousands: the list reads on as it scrolls.
            constexpr int kPage = 100;
            const QString name = u_.txtRegCName->text();
            const QVector<CustomerPickRow> first = numbers.pickByNamePage(name, std::nullopt, kPage);
            DataSetModel::MoreRows more;
            // A first page shorter than 100 rows is already the whole result, so no loader is set.
            // With exactly 100 there may be more. The loader keeps its own copy of the name, so
            // editing the field while scrolling does not mix two searches, and moves `last` on to
            // the final row of each page as the starting point for the next.
            if (first.size() == kPage)
                more = [db = m_.db(), name, shown, last = first.last()]() mutable {
                    QVector<CustomerPickRow> page;
                    try {
                        page = CustomerNumbers(*db).pickByNamePage(name, last, kPage);
                    } catch (const DbError& e) {
                        ZRSys->Dlg->ShowError(e.message());
                        return QVector<QVector<QVariant>>();
                    }
                    if (!page.isEmpty())
                        last = page.last();
                    return shown(page);
                };
            cbgGogaeg_->setRows(shown(first), std::move(more));
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        // Returns before the popup, so that a failed query does not bring up the rows of an
        // earlier one.
        return;
    }
    const QPoint at = u_.pnlRegCustom->mapTo(host_, QPoint(1, u_.Panel2->height()));
    cbgGogaeg_->popUp(QRect(at.x(), at.y(), 690, 200));
    cbgGogaeg_->setFocus();
}

void CustomerPanel::pickCustomer() {
    cbgZip_->hide();
    emit loadRequested();
    cbgGogaeg_->hide();
    u_.sbCName->show();
    u_.sbCCode->show();
    u_.txtRegCFNum->setFocus();
}

void CustomerPanel::searchListPick(bool hide) {
    emit searchRowChosen();
    if (hide)
        sgGogaek_->hide();
}

// ===================================================================== addresses

void CustomerPanel::addressEnter(int line) {
    const AddressLine fields = addressLine(line);
    // Cleared first, so that Enter on an empty address leaves no line waiting for a postal pick.
    m_.addressLine() = 0;
    QLineEdit* field = fields.address;
    if (field->text().isEmpty())
        return;
    m_.addressLine() = line;
    switch (DecideAddressEnter(field->text(), fields.zip->text())) {
    case AddressEnter::Nothing:
        return;
    case AddressEnter::GoToPhone:
        fields.phone->setFocus();
        return;
    case AddressEnter::Search:
        break;
    }
    if (!m_.db())
        return;
    QVector<PostRow> rows;
    try {
        rows = SearchPostalCodes(*m_.db(), field->text());
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    // With no match the old rows are dropped and the cursor goes on to the telephone, leaving the
    // typed address as it is.
    if (rows.isEmpty()) {
        cbgZip_->dataSet()->clear();
        fields.phone->setFocus();
        return;
    }
    QVector<QVector<QVariant>> data;
    for (const PostRow& r : rows)
        data.append({r.zipcode, r.sido, r.gugun, r.dongri, r.bunji, r.ddd});
    cbgZip_->setRows(data);
    // The list lines up with the panel's left edge but opens 3 pixels below the field that was
    // searched, so its height on the screen follows the address line.
    const QPoint panel = u_.pnlRegCustom->mapTo(host_, QPoint(0, 0));
    const QPoint f = field->mapTo(host_, QPoint(0, field->height() + 3));
    cbgZip_->popUp(QRect(panel.x() + 1, f.y(), 630, 148));
    cbgZip_->setFocus();
}

void CustomerPanel::zipPicked() {
    const int at = m_.addressLine();
    // Writes only when a search has set a line from 1 to 3 and a row is current; otherwise the
    // pick just closes the list.
    if (at >= 1 && at <= 3 && cbgZip_->currentRow() >= 0) {
        const AddressLine line = addressLine(at);
        const PostRow row{cbgZip_->text("우편번호"), cbgZip_->text("시도"), cbgZip_->text("구군"),
                          cbgZip_->text("동"),       cbgZip_->text("번지"), cbgZip_->text("ddd")};
        line.zip->setText(row.zipcode);
        line.address->setText(row.address());
        line.areaCode->setText(row.ddd);
        // The cursor ends up behind the filled-in address, so typing continues it.
        line.address->setFocus();
        line.address->setCursorPosition(line.address->text().size());
    }
    cbgZip_->hide();
    // Emptied only after the row has been copied into the fields; resetting the line to 0 then
    // keeps a stray pick from writing to an old line.
    cbgZip_->dataSet()->clear();
    m_.addressLine() = 0;
}

// Joined without a dash: "123" and "0001" give "1230001", the form passed to the lookup.
QString CustomerPanel::number() const { return u_.txtRegCFNum->text() + u_.txtRegCLNum->text(); }

// The fields of an address line (1-3): address, postal code, area code, telephone.
CustomerPanel::AddressLine CustomerPanel::addressLine(int line) const {
    switch (line) {
    case 1:
        return {u_.txtRegAdd1, u_.txtRegZip1, u_.txtRegDDD1, u_.txtRegTel1};
    case 2:
        return {u_.txtRegAdd2, u_.txtRegZip2, u_.txtRegDDD2, u_.txtRegTel2};
    default:
        return {u_.txtRegAdd3, u_.txtRegZip3, u_.txtRegDDD3, u_.txtRegTel3};
    }
}
