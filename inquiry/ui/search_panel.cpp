/*
 * Gathers the option fields into one SearchOptions and wires how the keyboard moves between them.
 * The constructor builds the two pick lists over agents_ and contacts_ and then connects the
 * fields; after that the code runs from key, focus, date and check box signals. Entering or typing
 * in the seller or canvasser field refills its grid from the database and opens the list below the
 * field. A pick writes its label back into the field, where options() reads it as plain text.
 */
#include "inquiry/ui/search_panel.h"

#include "core/helpers.h"
#include "ui_view_custom_screen.h"
#include "widgets/key_router.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QKeyEvent>

namespace {
// Return on the main keys and Enter on the number pad are separate key codes in Qt.
bool isEnter(QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }
const QColor kFocusYellow(248, 243, 129);
}  // namespace

SearchPanel::SearchPanel(DbConnection& db, Ui::TfrmViewCustom& ui, QWidget* screen)
    : QObject(screen), db_(db), ui_(ui), screen_(screen), keys_(new KeyRouter(this)) {
    // Each list is given the address of its grid member, so the fills assign new contents into
    // agents_ and contacts_ and the address stays good.
    sgAgent_ = new TextPickList("sgAgent", &agents_, screen);
    sgContact_ = new TextPickList("sgContact", &contacts_, screen);
    for (TextPickList* l : {sgAgent_, sgContact_}) {
        l->hide();
        l->setColumnWidth(0, 170);
    }
    connectCopies();
    // Must come after the lists are made, since the picker table copies their pointers.
    connectPickers();
}

SearchOptions SearchPanel::options() const {
    SearchOptions o;
    o.name = ui_.txtViewCustom->text();
    o.fromPrefix = ui_.txtFSNum->text();
    o.fromSequence = ui_.txtFLNum->text();
    o.toPrefix = ui_.txtTSNum->text();
    o.toSequence = ui_.txtTLNum->text();
    o.fromResidentFront = ui_.txtFFZumin->text();
    o.fromResidentBack = ui_.txtFLZumin->text();
    o.toResidentFront = ui_.txtLFZumin->text();
    o.toResidentBack = ui_.txtLLZumin->text();
    o.phone1 = ui_.txtCP1->text();
    o.phone2 = ui_.txtCP2->text();
    o.phone3 = ui_.txtCP3->text();
    o.seller = ui_.txtAgent->text();
    o.canvasser = ui_.txtContact->text();
    // Entry 0 is "모두" and an empty box has index -1; both leave collectorCode as it was. Otherwise
    // a label like "Seller [0011]" gives 0011.
    if (ui_.cbIncom->currentIndex() > 0)
        o.collectorCode = ExtractBetween('[', ']', ui_.cbIncom->currentText());
    o.saleDates = ui_.cbSaleDate->isChecked();
    o.saleFrom = ui_.dtFSale->date();
    o.saleTo = ui_.dtTSale->date();
    o.receiptDates = ui_.cbRegDate->isChecked();
    o.receiptFrom = ui_.dtViewRegDate1->date();
    o.receiptTo = ui_.dtViewRegDate2->date();
    // The index is shifted by one, so the first entry gives -1 and the second gives 0.
    o.state = ui_.lstUState->currentIndex() - 1;
    o.work = ui_.cbWork->currentIndex() - 1;
    o.workplaceName = ui_.txtCompany->text();
    o.payerNumber = ui_.txtNapNum->text();
    o.registeredMail = ui_.txtDeungNum->text();
    if (ui_.cbFZasa->currentIndex() > 0)
        o.companyCode = GetDelimitedField(ui_.cbFZasa->currentText(), '|', 2).trimmed();
    o.fullyPaidOnly = ui_.cbWBPerson->isChecked();
    o.notFullyPaidOnly = ui_.cbMWBPerson->isChecked();
    return o;
}

void SearchPanel::fillCollectors() {
    ui_.cbIncom->clear();
    ui_.cbIncom->addItem(QStringLiteral("모두"));
    for (const StaffEntry& e : LoadCollectors(db_))
        ui_.cbIncom->addItem(e.label());
    ui_.cbIncom->setCurrentIndex(0);
}

// The first item has to be the one for all companies, because options() ignores index 0.
void SearchPanel::fillCompanies(const QStringList& items) {
    ui_.cbFZasa->clear();
    ui_.cbFZasa->addItems(items);
    ui_.cbFZasa->setCurrentIndex(0);
}

void SearchPanel::connectCopies() {
    // The lambdas capture u by reference, which binds to the form behind ui_ and not to this local
    // name, so the form must outlive the connections.
    auto& u = ui_;
    // Typing a lower bound fills the upper one and moves on when complete.
    auto copy = [](QLineEdit* from, QLineEdit* to, int full, QWidget* next) {
        // textEdited fires for typing but not for setText, so filling the partner does not run the
        // partner's own handler and pull the focus away.
        QObject::connect(from, &QLineEdit::textEdited, from, [from, to, full, next](const QString& t) {
            if (to)
                to->setText(t);
            // Typing 123 in txtFSNum sets txtTSNum to 123 and moves to txtFLNum; 12 is copied too,
            // but the focus stays.
            if (t.size() == full && next)
                next->setFocus();
        });
    };
    copy(u.txtFSNum, u.txtTSNum, 3, u.txtFLNum);
    copy(u.txtFLNum, u.txtTLNum, 4, u.txtTSNum);
    // Upper bounds pass no partner, so correcting one leaves the lower bound alone.
    copy(u.txtTSNum, nullptr, 3, u.txtTLNum);
    copy(u.txtTLNum, nullptr, 4, u.txtViewCustom);
    copy(u.txtFFZumin, u.txtLFZumin, 6, u.txtFLZumin);
    copy(u.txtFLZumin, u.txtLLZumin, 7, u.txtLFZumin);
    copy(u.txtLFZumin, nullptr, 6, u.txtLLZumin);
    copy(u.txtLLZumin, nullptr, 7, u.dtFSale);
    // dateChanged also fires when code sets a different date, so that ticks the box as well.
    for (QDateEdit* d : {u.dtFSale, u.dtTSale})
        connect(d, &QDateEdit::dateChanged, this, [&u] { u.cbSaleDate->setChecked(true); });
    for (QDateEdit* d : {u.dtViewRegDate1, u.dtViewRegDate2})
        connect(d, &QDateEdit::dateChanged, this, [&u] { u.cbRegDate->setChecked(true); });
    // The paid boxes exclude each other, yet both may be off. Clearing the other one raises
    // toggled(false), which does nothing here, so the two handlers do not loop.
    connect(u.cbWBPerson, &QCheckBox::toggled, this, [&u](bool on) {
        if (on)
            u.cbMWBPerson->setChecked(false);
    });
    connect(u.cbMWBPerson, &QCheckBox::toggled, this, [&u](bool on) {
        if (on)
            u.cbWBPerson->setChecked(false);
    });
    // Enter in an option moves to the search button; Enter there searches.
    keys_->onKeyPress({u.dtFSale, u.dtTSale, u.cbSaleDate, u.cbRegDate, u.dtViewRegDate1, u.dtViewRegDate2,
                       u.txtNapNum, u.txtDeungNum, u.txtFSNum, u.txtFLNum, u.txtTSNum, u.txtTLNum, u.txtCP1,
                       u.txtCP2, u.txtCP3, u.txtFFZumin, u.txtFLZumin, u.txtLFZumin, u.txtLLZumin, u.txtViewCustom,
                       u.txtCompany, u.cbIncom, u.lstUState, u.cbWBPerson, u.cbMWBPerson},
                      [&u](QWidget*, QKeyEvent* k) {
                          if (!isEnter(k))
                              return false;
                          u.cmdSearch->setFocus();
                          return true;
                      });
}

// Takes the field's bottom left corner in screen_ coordinates; mapTo needs screen_ to be an
// ancestor of the field.
void SearchPanel::place(QLineEdit* field, TextPickList* list) {
    const QPoint at = field->mapTo(screen_, QPoint(0, field->height()));
    list->popUp(QRect(at, QSize(190, 161)));
}

void SearchPanel::fillSellerList() {
    if (beforeRead_)
        beforeRead_();
    const QString typed = ui_.txtAgent->text();
    // A bracket means the field already holds a picked label, which is not a name to look up.
    if (typed.contains('['))
        return;
    const QVector<StaffEntry> sellers = FindSellers(db_, typed);
    // Row 0 is the heading and at least one row follows: no match gives 2 rows with a blank one, 3
    // sellers give 4.
    agents_ = TextGrid(1, std::max<int>(2, sellers.size() + 1));
    agents_.setCell(0, 0, QStringLiteral("판매자"));
    for (int i = 0; i < sellers.size(); ++i)
        agents_.setCell(i + 1, 0, sellers[i].label());
    sgAgent_->gridModel()->refresh();
    place(ui_.txtAgent, sgAgent_);
    ui_.txtAgent->setFocus();
}

// Same steps as fillSellerList, over contacts_ and the canvassers.
void SearchPanel::fillCanvasserList() {
    if (beforeRead_)
        beforeRead_();
    const QString typed = ui_.txtContact->text();
    if (typed.contains('['))
        return;
    const QVector<StaffEntry> canvassers = FindCanvassers(db_, typed);
    contacts_ = TextGrid(1, std::max<int>(2, canvassers.size() + 1));
    contacts_.setCell(0, 0, QStringLiteral("섭외자"));
    for (int i = 0; i < canvassers.size(); ++i)
        contacts_.setCell(i + 1, 0, canvassers[i].label());
    sgContact_->gridModel()->refresh();
    place(ui_.txtContact, sgContact_);
    ui_.txtContact->setFocus();
}

// The heading, a missing current row or a row past the end empties the field instead of writing a
// label.
void SearchPanel::pickInto(QLineEdit* field, TextPickList* list, TextGrid& grid) {
    const int row = list->currentGridRow();
    field->setText(row > 0 && row < grid.rowCount() ? grid.cell(row, 0) : QString());
    list->hide();
    ui_.cmdSearch->setFocus();
}

void SearchPanel::connectPickers() {
    auto& u = ui_;
    struct Picker {
        QLineEdit* field;
        TextPickList* list;
        TextGrid* grid;
        void (SearchPanel::*fill)();
        QWidget* escapeTo;
    };
    const Picker pickers[] = {{u.txtAgent, sgAgent_, &agents_, &SearchPanel::fillSellerList, u.txtContact},
                              {u.txtContact, sgContact_, &contacts_, &SearchPanel::fillCanvasserList, u.cbIncom}};
    for (const Picker& p : pickers) {
        // Works on release, when the field already holds the typed character. p is captured by
        // value because the pickers array ends with this function.
        keys_->onKeyRelease({p.field}, [this, p](QWidget*, QKeyEvent* k) {
            if (k->key() == Qt::Key_Down) {
                if (p.list->isVisible()) {
                    QPalette pal = p.list->palette();
                    pal.setColor(QPalette::Base, kFocusYellow);
                    p.list->setPalette(pal);
                    p.list->setFocus();
                }
                return true;
            }
            // Enter is left out so that confirming the field does not read and open the list
            // again.
            if (!isEnter(k))
                (this->*p.fill)();
            return false;
        });
        keys_->onKeyPress({p.field}, [this](QWidget*, QKeyEvent* k) {
            if (!isEnter(k))
                return false;
            ui_.cmdSearch->setFocus();
            return true;
        });
        // Leaving the field hides the list unless the focus went into the list itself, as the Down
        // key does.
        keys_->onFocus({p.field}, [this, p](QWidget*, bool in) {
            if (in)
                (this->*p.fill)();
            else if (!p.list->hasFocus())
                p.list->hide();
        });
        connect(p.list, &TextPickList::picked, this, [this, p] { pickInto(p.field, p.list, *p.grid); });
        connect(p.list, &QTableView::doubleClicked, this, [this, p] { pickInto(p.field, p.list, *p.grid); });
        // Escape leaves the field's text alone and goes on to the next control; from the seller
        // list that is the canvasser field, which then opens its own list.
        connect(p.list, &TextPickList::escaped, this, [p] {
            p.list->hide();
            p.escapeTo->setFocus();
        });
        // Going up out of the list drops the yellow and puts the caret at the end of the text with
        // nothing selected.
        connect(p.list, &TextPickList::leftUpward, this, [p] {
            p.list->setPalette(QPalette());
            p.field->setFocus();
            p.field->end(false);
        });
    }
}
