// The registers that are the pattern and little more.
#include "registers/register_tables.h"
#include "registers/ui/register_forms.h"
#include "ui_regconsult.h"
#include "ui_regcontact.h"
#include "ui_regcourt.h"
#include "ui_regincom.h"
#include "ui_regproxy.h"

#include <QLineEdit>

namespace registers {

namespace {

template <class Ui>
void setUp(QDialog* form) {
    // The Ui object may go at the end of this call: the widgets belong to the form, and bindFields
    // is given their object names instead of pointers.
    Ui ui;
    ui.setupUi(form);
}

}  // namespace

TRegIncom::TRegIncom(DbConnection& db, QWidget* parent) : CodeRegisterForm(db, CollectionKindsTable(), parent) {
    setUp<Ui::TRegIncom>(this);
    bindFields({"txtPumCode", "txtPum"}, "dbgPum", false, false);
    // Load comes last, after bindFields has named the grid that shows the list.
    Load();
}

TRegContact::TRegContact(DbConnection& db, QWidget* parent) : CodeRegisterForm(db, CanvassersTable(), parent) {
    setUp<Ui::TRegContact>(this);
    bindFields({"txtPumCode", "txtPum", "txtPumCo"}, "dbgPum", false, true);
    Load();
}

TRegProxy::TRegProxy(DbConnection& db, QWidget* parent) : CodeRegisterForm(db, ProxiesTable(), parent) {
    setUp<Ui::TRegProxy>(this);
    // The name edit stands before the code edit here, unlike in the other four forms.
    bindFields({"txtPum", "txtPumCode"}, "dbgPum", false, false);
    Load();
}

TRegCourt::TRegCourt(DbConnection& db, QWidget* parent) : CodeRegisterForm(db, CourtsTable(), parent) {
    setUp<Ui::TRegCourt>(this);
    bindFields({"txtPumCode", "txtPum", "txtPumCo", "txtZipcode", "txtAdd"}, "dbgPum", false, false);
    Load();
}

// Fields that are not line edits fail the cast and keep their value. The focus then returns to the
// first field, ready for the next court.
void TRegCourt::afterWrite() {
    for (QWidget* w : fields_)
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
    fields_.first()->setFocus();
}

TRegConsult::TRegConsult(DbConnection& db, QWidget* parent) : CodeRegisterForm(db, ConsultantsTable(), parent) {
    setUp<Ui::TRegConsult>(this);
    bindFields({"txtPumCode", "txtPum", "txtPumCo", "cbOut"}, "sgOffice", true, false);
    // Five widths for columns 0 to 4, set before the first Load.
    setColumnWidths({25, 55, 60, 80, 50});
    Load();
}

}  // namespace registers
