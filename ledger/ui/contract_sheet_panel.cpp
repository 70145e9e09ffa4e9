/*
 * Turns keys, clicks, typed text and list picks on the contract grid into calls on the customer
 * entry model, then turns the SheetStep it returns into cursor moves, focus changes and pop-ups.
 * The pick target kept in the model links the two halves: it names the cell or combo that a later
 * pick fills, so it has to be right before a list or date picker reports back. The model's
 * pickListActive flag marks that a list has taken over, and typing or clicking in the grid then
 * starts no new search. Pop-ups are placed from the grid's current cell, so the cursor is moved
 * before one opens.
 */
#include "ledger/ui/contract_sheet_panel.h"

#include "core/won.h"
#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/customer_entry_model.h"
#include "ledger/ui/entry_view_kit.h"
#include "widgets/key_router.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

using namespace entry_view;

// The order matters: buildSheet creates the two combos that routeKeys registers, and the handlers
// made in buildLists move the cursor through sheetModel_. Registering keys first would hand null
// pointers to the router.
ContractSheetPanel::ContractSheetPanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host)
    : QObject(host), m_(model), u_(ui), host_(host), keys_(new KeyRouter(this)) {
    buildSheet();
    buildLists();
    routeKeys();
}

// The cells belong to the customer model. The grid model gets a pointer to them and refreshes on
// both change signals, so code here changes the contract through m_ and lets the view follow.
void ContractSheetPanel::buildSheet() {
    // 10 columns, 6 rows, no fixed cells.
    auto* model = new TextGridModel(&m_.sheet().grid(), false, host_);
    sheetModel_ = model;
    connect(&m_, &CustomerEntryModel::changed, model, &TextGridModel::refresh);
    connect(&m_, &CustomerEntryModel::contractChanged, model, &TextGridModel::refresh);
    using namespace sheet;
    // Editing is granted by column, then two cells are taken out again by a key of column + 100 *
    // row. A cell in column 3, row 4 has the key 403.
    model->setEditableColumns({DateColumn, NameColumn, CodeColumn, ContractColumn, TotalsColumn});
    // The extra seller and extra product cells are chosen from their lists.
    model->setReadOnlyCells({ExtraSeller.column + 100 * ExtraSeller.row, ExtraProduct.column + 100 * ExtraProduct.row});
    // The caption test comes first, so a caption column gets its colour and centring before the
    // other rules are looked at. An empty QVariant leaves a role at the view's default.
    model->setStyler([](int, int column, int role) -> QVariant {
        const bool caption = IsCaptionColumn(column);
        const bool amount = column == ContractColumn || column == TotalsColumn;
        if (role == Qt::BackgroundRole) {
            if (caption)
                return kCaptionColor;
            if (column == DateColumn || amount)
                return QColor(Qt::white);
        }
        if (role == Qt::TextAlignmentRole) {
            if (caption || column == DateColumn)
                return int(Qt::AlignCenter);
            if (amount)
                return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    });
    QTableView* v = u_.sgUserNY;
    // Ten widths for ten columns. Column 9 gets width 0, and MoveRight in applySheetStep stops at
    // column 8, so that step does not put the cursor there.
    setupGridView(v, model, {65, 72, 65, 90, 50, 65, 90, 65, 90, 0}, 20);
    v->horizontalHeader()->hide();
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                       QAbstractItemView::EditKeyPressed);
    fitColumns(v, {1}, "0000-00-00");
    fitColumns(v, {6, 8}, "00,000,000");
    // An open cell editor holds the keyboard focus, so Enter pressed in it arrives through this
    // delegate, while Enter on a closed cell arrives through sheetKey. Both end in sheetEnter.
    v->setItemDelegate(new EnterDelegate(
        v, [this] { sheetEnter(); }, {},
        [this](int row, int column, const QString& t) { sheetTyped(row, column, t); }));
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model->setEditable(true);

    // The loop runs over the addresses of the two member pointers, so one body can create a combo,
    // store it and tell by the address which of the two it is.
    for (QComboBox** combo : {&cbAgent_, &cbJepum_}) {
        auto* c = new QComboBox(host_);
        c->setObjectName(combo == &cbAgent_ ? "cbAgent" : "cbJepum");
        c->setEditable(true);
        // With NoInsert, text typed as a search does not become an item when Enter is pressed. An
        // item needs its code at the same index of the form's code combo, and a pick or a loaded
        // customer adds both together.
        c->setInsertPolicy(QComboBox::NoInsert);
        paintBackground(c, kMoneyGreen);
        *combo = c;
    }
    // setIndexWidget passes ownership of the combo to the view's viewport, so the panel must not
    // delete it.
    v->setIndexWidget(model->index(sheet::ExtraSeller.row, sheet::ExtraSeller.column), cbAgent_);
    v->setIndexWidget(model->index(sheet::ExtraProduct.row, sheet::ExtraProduct.column), cbJepum_);

    connect(u_.btnAddAgent, &QPushButton::clicked, this, [this] { btnAddAgentClick(); });
    connect(u_.btnDelAgent, &QPushButton::clicked, this, [this] { btnDelAgentClick(); });
    connect(u_.btnAddJepum, &QPushButton::clicked, this, [this] { btnAddJepumClick(); });
    connect(u_.btnDelJepum, &QPushButton::clicked, this, [this] { btnDelJepumClick(); });
    // textEdited reports typing by the user and not text set by the program, so filling the combo
    // from a loaded record opens no list. The cell is set first because placeList puts the list
    // under the current cell.
    connect(cbAgent_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        setSheetCell(sheet::ExtraSeller);
        m_.setPickTarget(PickTarget::ExtraSeller);
        openAgentList(0, t);
    });
    connect(cbJepum_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        setSheetCell(sheet::ExtraProduct);
        m_.setPickTarget(PickTarget::ExtraProduct);
        openProductList(t, false);
    });
    // A click elsewhere in the sheet ends adding extras: buttons and pop-ups go, and the clicked
    // cell becomes the pick target. SheetCell takes the column first, the reverse of
    // QAbstractItemModel::index. While a list is active the click is ignored here.
    connect(v, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (m_.pickListActive)
            return;
        for (QWidget* w : {u_.btnAddAgent, u_.btnDelAgent, u_.btnAddJepum, u_.btnDelJepum})
            w->setVisible(false);
        hideSheetLists();
        m_.setPickTarget(SheetCell{i.column(), i.row()});
    });
}

void ContractSheetPanel::buildLists() {
    // agentPicked reads the chosen row by the names 코드 and 담당명, so a renamed field has to be
    // changed there too.
    const QVector<DataSetField> agentFields = {{"코드", "코드", 40}, {"담당명", "담당명", 100}, {"전화", "전화", 95}};
    cbgAgent_ = new DataPickList("cbgAgent", "qryAgent", agentFields, host_);
    connect(cbgAgent_, &DataPickList::picked, this, [this] { agentPicked(); });
    connect(cbgAgent_, &DataPickList::escaped, this, [this] { agentListEscape(); });
    connect(cbgAgent_, &DataPickList::leftUpward, this, [this] { agentListLeft(); });

    cbgContact_ = new DataPickList("cbgContact", "qryContact",
                                   {{"코드", "코드", 40}, {"섭외자", "섭외자", 100}, {"전화", "전화", 95}}, host_);
    connect(cbgContact_, &DataPickList::picked, this, [this] { contactPicked(); });
    // Escape gives the focus back to the schedule grid when the pick target is Schedule, and to
    // the sheet otherwise. The date picker's Escape below follows the same rule.
    connect(cbgContact_, &DataPickList::escaped, this, [this] {
        cbgContact_->hide();
        m_.pickListActive = false;
        (m_.pickTarget() == PickTarget::Schedule ? static_cast<QWidget*>(u_.sgHalbu) : u_.sgUserNY)->setFocus();
    });
    connect(cbgContact_, &DataPickList::leftUpward, this, [this] {
        m_.pickListActive = false;
        cbgContact_->hide();
        setSheetCell(sheet::CanvasserName);
        u_.sgUserNY->setFocus();
    });

    // The list shows the model's own product grid. A search fills that grid through the model, and
    // productPicked uses the list's row number as an index into m_.products(), so the two must
    // keep the same order.
    sgJepum_ = new TextPickList("sgJepum", &m_.productList(), host_);
    connect(&m_, &CustomerEntryModel::productsChanged, sgJepum_->gridModel(), &TextGridModel::refresh);
    sgJepum_->gridModel()->setStyler([](int, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return kFocusColor;
        if (role == Qt::TextAlignmentRole && (column == 2 || column == 4))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    });
    connect(sgJepum_, &QTableView::doubleClicked, this, [this] { productPicked(); });
    connect(sgJepum_, &TextPickList::keyTyped, this, [this] { m_.pickListActive = false; });
    connect(sgJepum_, &TextPickList::picked, this, [this] { productPicked(); });
    connect(sgJepum_, &TextPickList::escaped, this, [this] {
        sgJepum_->hide();
        u_.sgUserNY->setFocus();
    });
    connect(sgJepum_, &TextPickList::leftUpward, this, [this] { productListLeft(); });

    dtInputDate_ = new DatePickerPopup("dtInputDate", host_);
    connect(dtInputDate_, &DatePickerPopup::picked, this, [this] { datePicked(); });
    connect(dtInputDate_, &DatePickerPopup::escaped, this, [this] {
        dtInputDate_->hide();
        (m_.pickTarget() == PickTarget::Schedule ? static_cast<QWidget*>(u_.sgHalbu) : u_.sgUserNY)->setFocus();
    });
}

// ===================================================================== keys and focus

void ContractSheetPanel::routeKeys() {
    // A key handler returns true when it has used the key. False lets the widget handle it, which
    // is how the grid keeps its ordinary cursor movement.
    keys_->onKeyPress({u_.sgUserNY}, [this](QWidget*, QKeyEvent* k) { return sheetKey(k); });
    keys_->onKeyPress({cbAgent_, cbJepum_},
                      [this](QWidget* w, QKeyEvent* k) { return comboKey(w == cbAgent_, k); });
    // Escape on one of the four buttons ends adding extras: the pair is hidden and the cursor goes
    // on to CanvasserName or Total, the same cells that Escape in the matching combo leads to.
    keys_->onKeyPress({u_.btnAddAgent, u_.btnDelAgent, u_.btnAddJepum, u_.btnDelJepum},
                      [this](QWidget* w, QKeyEvent* k) {
                          if (k->key() != Qt::Key_Escape)
                              return false;
                          const bool agent = w == u_.btnAddAgent || w == u_.btnDelAgent;
                          m_.pickListActive = false;
                          (agent ? u_.btnAddAgent : u_.btnAddJepum)->hide();
                          (agent ? u_.btnDelAgent : u_.btnDelJepum)->hide();
                          setSheetCell(agent ? sheet::CanvasserName : sheet::Total);
                          u_.sgUserNY->setFocus();
                          return true;
                      });
    // focusChanged treats a widget that is neither the sheet nor a combo as an add button and
    // toggles lbInfo for it. A widget added to this list needs its own branch there.
    keys_->onFocus({u_.sgUserNY, cbAgent_, cbJepum_, u_.btnAddAgent, u_.btnAddJepum},
                   [this](QWidget* w, bool in) { focusChanged(w, in); });
}

void ContractSheetPanel::focusChanged(QWidget* w, bool in) {
    if (w == u_.sgUserNY) {
        focusColour(u_.sgUserNY, in, host_->palette().color(QPalette::Base));
        // Opening a cell editor also takes the focus from the grid, so without the editorOpen test
        // starting to type would count as leaving the sheet. The closing and editable tests keep a
        // closing screen and a read-only sheet from applying anything.
        if (in) {
            SetHangulMode(host_);
        } else if (!closing_ && !editorOpen(u_.sgUserNY) && sheetModel_->isEditable()) {
            // Leaving the sheet on 반입일 applies the full return.
            showResult(m_.sheetLeave(sheetCell()).result);
        }
    } else if (w == cbAgent_ || w == cbJepum_) {
        focusColour(w, in, kMoneyGreen);
        if (in) {
            // Losing the focus does not hide the buttons, since the user has to be able to move
            // from the combo to them. A click on the sheet or Escape on a button hides them.
            const bool agent = w == cbAgent_;
            (agent ? u_.btnAddAgent : u_.btnAddJepum)->show();
            (agent ? u_.btnDelAgent : u_.btnDelJepum)->show();
        }
    } else {
        u_.lbInfo->setVisible(in);   // btnAddAgent, btnAddJepum
    }
}

// Enter and Escape are used up here even on a read-only sheet, where sheetEnter makes its own
// check and does nothing. Past the editable test the keys can change cells or open lists, so a
// read-only grid gets them back unused.
bool ContractSheetPanel::sheetKey(QKeyEvent* k) {
    const SheetCell c = sheetCell();
    const int key = k->key();
    if (IsEnterKey(k)) {
        sheetEnter();
        return true;
    }
    if (key == Qt::Key_Escape) {
        hideSheetLists();
        return true;
    }
    if (key == Qt::Key_F1)
        return sheetF1(c);
    if (!sheetModel_->isEditable())
        return false;
    if (emptyCurrentCell(u_.sgUserNY, key))
        return true;
    // Down enters a list that typing has left open below the cell. Both the cell and the list's
    // visibility must match; otherwise the key goes on to sheetArrow as a cursor move.
    if (key == Qt::Key_Down) {
        struct Into {
            SheetCell cell;
            QWidget* list;
            PickTarget target;
        };
        for (const Into& i : {Into{sheet::SellerName, cbgAgent_, PickTarget::Seller},
                              Into{sheet::CanvasserName, cbgContact_, PickTarget::Canvasser},
                              Into{sheet::ProductName, sgJepum_, PickTarget::Product}})
            if (c == i.cell && i.list->isVisible()) {
                m_.pickListActive = true;
                m_.setPickTarget(i.target);
                i.list->setFocus();
                return true;
            }
    }
    return sheetArrow(c, key);
}

// F1: the list or the date picker of the cell.
bool ContractSheetPanel::sheetF1(SheetCell c) {
    // The target is recorded before anything opens, because agentPicked and datePicked read it
    // later to know where the result belongs.
    m_.setPickTarget(c);
    QTableView* v = u_.sgUserNY;
    // The order of the tests matters: CollectorName lies in the date column but holds a name, so
    // it has to reach the agent list before the date branch is considered.
    if (c == sheet::CanvasserName) {
        openCanvasserList(QString(), true);
    } else if (c == sheet::SellerName || c == sheet::CollectorName) {
        openAgentList(c == sheet::SellerName ? 1 : 2, QString());
    } else if (c.column == sheet::DateColumn && c != sheet::CollectorName) {
        // A cell whose text does not parse as a date opens the picker on today.
        const QDate d = TextDate(m_.sheet().text(c));
        openDatePicker(v, v->visualRect(sheetModel_->index(c.row, c.column)), d.isValid() ? d : Today());
    } else if (c == sheet::PartialReturnDate) {
        openDatePicker(v, v->visualRect(sheetModel_->index(c.row, c.column)), Today());
    }
    // F1 is used up even on a cell that has neither list nor picker.
    return true;
}

// Down, Up and Right are put to the model, which may ask for another cell, a picker or a message.
// Other keys, Left among them, go straight back to the grid.
bool ContractSheetPanel::sheetArrow(SheetCell c, int key) {
    if (key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_Right)
        return false;
    const SheetStep step = m_.sheetArrow(c, key == Qt::Key_Down, key == Qt::Key_Up);
    // Stay without a message means that the model leaves the move to the grid. Stay with a message
    // still goes through applySheetStep, because that is where the message is shown.
    if (step.next == SheetStep::Next::Stay && step.result.message.isEmpty()) {
        // The grid's own move starts from its current cell, so the cursor is put on c before the
        // key is given back.
        setSheetCell(c);
        return false;   // the grid moves its cursor
    }
    // datePicked writes to the cell of the pick target, so the target has to be this cell before
    // the picker opens. sheetEnter sets it up front for the same reason.
    if (step.next == SheetStep::Next::OpenDatePicker)
        m_.setPickTarget(c);
    applySheetStep(step);
    return true;
}

// Handles Enter, Escape and Down; other keys go to the combo for typing. Enter searches with the
// combo's current text and moves into the list, whereas typing leaves the focus in the combo.
bool ContractSheetPanel::comboKey(bool agent, QKeyEvent* k) {
    if (IsEnterKey(k)) {
        if (agent) {
            setSheetCell(sheet::ExtraSeller);
            m_.setPickTarget(PickTarget::ExtraSeller);
            openAgentList(0, cbAgent_->currentText());
            cbgAgent_->setFocus();
        } else {
            setSheetCell(sheet::ExtraProduct);
            m_.setPickTarget(PickTarget::ExtraProduct);
            openProductList(cbJepum_->currentText(), false);
            sgJepum_->setFocus();
        }
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        setSheetCell(agent ? sheet::CanvasserName : sheet::Total);
        u_.sgUserNY->setFocus();
        return true;
    }
    if (k->key() != Qt::Key_Down)
        return false;
    // The sheet's cursor may stand on a cell other than the combo's own, so the list to enter
    // depends on both the focused combo and the current cell. From the seller combo with the
    // cursor on ProductName, for example, Down enters the product list if that is open.
    const SheetCell c = sheetCell();
    struct Into {
        bool fromAgent, fromProduct;
        SheetCell cell;
        QWidget* list;
        PickTarget target;
    };
    for (const Into& i : {Into{true, false, sheet::ExtraSeller, cbgAgent_, PickTarget::ExtraSeller},
                          Into{true, false, sheet::CanvasserName, cbgContact_, PickTarget::Canvasser},
                          Into{true, true, sheet::ProductName, sgJepum_, PickTarget::Product},
                          Into{false, true, sheet::ExtraProduct, sgJepum_, PickTarget::ExtraProduct}})
        if ((agent ? i.fromAgent : i.fromProduct) && c == i.cell && i.list->isVisible()) {
            m_.pickListActive = true;
            m_.setPickTarget(i.target);
            i.list->setFocus();
            break;
        }
    return true;   // the combo's selection never changes by Down
}

// ===================================================================== cells

SheetCell ContractSheetPanel::sheetCell() const {
    // A grid without a current index reads as SaleDate, so callers get a usable cell in that case
    // too.
    const QModelIndex i = u_.sgUserNY->currentIndex();
    return i.isValid() ? SheetCell{i.column(), i.row()} : sheet::SaleDate;
}

void ContractSheetPanel::setSheetCell(SheetCell c) {
    u_.sgUserNY->setCurrentIndex(sheetModel_->index(c.row, c.column));
}

// The target is set to the current cell before the model is asked, since the returned step may
// open a date picker that writes back to this cell. Steps that open a seller, collector or product
// list then set a target of their own.
void ContractSheetPanel::sheetEnter() {
    if (!sheetModel_->isEditable())
        return;
    const SheetCell c = sheetCell();
    m_.pickListActive = false;
    m_.setPickTarget(c);
    applySheetStep(m_.sheetEnter(c, messageAsker()));
}

void ContractSheetPanel::applySheetStep(const SheetStep& step) {
    // The model has refreshed the views; the cursor stays where it was.
    showResult(step.result);
    // Setting the cell that was just read turns a missing current index into a real cursor on
    // SaleDate, so the moves below have a cell to start from.
    const SheetCell at = sheetCell();
    setSheetCell(at);
    QTableView* v = u_.sgUserNY;
    using N = SheetStep::Next;
    switch (step.next) {
    case N::Stay:
        break;
    case N::MoveDown:
        // Rows run from 0 to 5: a step from row 4 lands on row 5, and a step from row 5 stays
        // there.
        if (at.row < 5)
            setSheetCell({at.column, at.row + 1});
        break;
    case N::MoveRight:
        if (at.column < 8)
            setSheetCell({at.column + 1, at.row});
        break;
    case N::GoTo:
        // GoTo also brings the focus back to the grid, while the two moves above leave it where it
        // is.
        setSheetCell(step.cell);
        v->setFocus();
        break;
    case N::OpenDatePicker:
        openDatePicker(v, v->visualRect(sheetModel_->index(at.row, at.column)),
                       step.pickerDate.isValid() ? step.pickerDate : Today());
        break;
    case N::OpenSellerList:
    case N::OpenCollectorList:
        // agentPicked switches on this target, and the list mode goes with it: 1 for the seller, 2
        // for the collector.
        m_.setPickTarget(step.next == N::OpenSellerList ? PickTarget::Seller : PickTarget::Collector);
        openAgentList(step.next == N::OpenSellerList ? 1 : 2, QString());
        // A list opened by a step takes the focus at once and is marked active. One opened by
        // typing leaves the focus in the editor until Down is pressed.
        m_.pickListActive = true;
        cbgAgent_->setFocus();
        break;
    case N::OpenCanvasserList: {
        // An empty cell lists the canvassers of the office; a cell that already has text searches
        // for that name instead.
        const QString t = m_.sheet().text(sheet::CanvasserName).trimmed();
        openCanvasserList(t, t.isEmpty());
        m_.pickListActive = true;
        cbgContact_->setFocus();
        break;
    }
    case N::OpenProductSearch:
        m_.setPickTarget(PickTarget::Product);
        openProductList(m_.sheet().text(sheet::ProductName).trimmed(), true);
        m_.pickListActive = true;
        sgJepum_->setFocus();
        break;
    case N::FocusSaveOrModify:
        // The re-spread leaves the cursor on 월정액 before handing over.
        if (!(step.cell == SheetCell{}))
            setSheetCell(step.cell);
        // Modify comes first when btnInputNew is checked, then Save, then Modify as the fallback.
        // With a stored customer shown, Save is disabled, so the focus lands on Modify. With
        // neither enabled it stays where it is.
        if (u_.btnInputNew->isChecked() && u_.btnModify->isEnabled())
            u_.btnModify->setFocus();
        else if (u_.btnSave->isEnabled())
            u_.btnSave->setFocus();
        else if (u_.btnModify->isEnabled())
            u_.btnModify->setFocus();
        break;
    case N::FocusModify:
        u_.btnModify->setFocus();
        break;
    }
}

void ContractSheetPanel::sheetTyped(int row, int column, const QString& text) {
    // While a list is active or has the focus, text reported by the editor is not a new search.
    // Searching again would replace the rows the user is choosing from.
    if (m_.pickListActive || cbgAgent_->hasFocus() || cbgContact_->hasFocus() || sgJepum_->hasFocus())
        return;
    const SheetCell c{column, row};
    // Typing searches agents by name (mode 0), whereas F1 and the model's step list sellers by
    // code (mode 1). The row and column arrive in the order of a model index and are swapped for
    // SheetCell.
    if (c == sheet::SellerName) {
        m_.setPickTarget(PickTarget::Seller);
        openAgentList(0, text);
    } else if (c == sheet::CanvasserName) {
        openCanvasserList(text, false);
    } else if (c == sheet::ProductName) {
        m_.setPickTarget(PickTarget::Product);
        openProductList(text, true);
    }
}

// ===================================================================== pick lists

void ContractSheetPanel::placeList(QWidget* list, int width, int height, bool product) {
    // The list opens under the sheet's current cell, so callers move the cursor first. With
    // columns 65, 72 and 65 wide and rows 20 high, a list that is not for products, opened on row
    // 1, gets left = origin + 202 + 4 and top = origin + 40 + 3.
    QTableView* v = u_.sgUserNY;
    const SheetCell c = sheetCell();
    const QPoint origin = v->mapTo(host_, QPoint(0, 0));
    const int rowHeight = v->verticalHeader()->defaultSectionSize();
    int left = origin.x() + v->columnWidth(0) + v->columnWidth(1) + v->columnWidth(2) + (product ? 5 : 4);
    if (c.column == sheet::DateColumn && list == cbgAgent_)   // the collector's list
        left = origin.x() + v->columnWidth(0) + 4;
    const int top = origin.y() + rowHeight * (c.row + 1) + (product ? 5 : 3);
    // The list is a child of host_ like the form it covers, so it is raised after being shown to
    // lie above the other widgets.
    list->setGeometry(left, top, width, height);
    list->show();
    list->raise();
}

// Callers set the pick target first: Schedule places the list under the schedule grid's cell,
// other targets under the sheet's. The text counts in mode 0 and is ignored in the others. Rows
// are fetched before the list is shown, so a failed query shows its error and opens nothing.
void ContractSheetPanel::openAgentList(int mode, const QString& text) {
    if (!m_.db())
        return;
    try {
        PickLists lists(*m_.db());
        const QVector<PickRow> rows = mode == 0 ? lists.agentsByName(text.trimmed()) : lists.agentsByCode(mode == 1);
        QVector<QVector<QVariant>> data;
        for (const PickRow& r : rows)
            data.append({r.code, r.name, r.phone});
        cbgAgent_->setRows(data);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (m_.pickTarget() == PickTarget::Schedule) {
        // visualRect is in viewport coordinates, so the point is mapped from the viewport and not
        // from the grid. The list starts 2 pixels below the bottom of the current cell.
        QTableView* g = u_.sgHalbu;
        const QRect r = g->visualRect(g->currentIndex());
        const QPoint p = g->viewport()->mapTo(host_, QPoint(r.left(), r.bottom() + 2));
        cbgAgent_->popUp(QRect(p.x(), p.y(), 269, 161));
    } else {
        placeList(cbgAgent_, 269, 161, false);
    }
}

// With ofOffice set the text is ignored and the model's office code selects the rows. As in
// openAgentList, without a database or after a failed query no list opens.
void ContractSheetPanel::openCanvasserList(const QString& text, bool ofOffice) {
    if (!m_.db())
        return;
    try {
        PickLists lists(*m_.db());
        const QVector<PickRow> rows =
            ofOffice ? lists.canvassersOfOffice(m_.officeCode()) : lists.canvassersByName(text);
        QVector<QVector<QVariant>> data;
        for (const PickRow& r : rows)
            data.append({r.code, r.name, r.phone});
        cbgContact_->setRows(data);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    placeList(cbgContact_, 269, 161, false);
}

void ContractSheetPanel::openProductList(const QString& text, bool padded) {
    if (!m_.db())
        return;
    try {
        m_.searchProducts(text, padded);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    // 406 wide, or wider when the columns had to grow for the font.
    const int need = sgJepum_->horizontalHeader()->length() + 2 * sgJepum_->frameWidth() +
                     sgJepum_->verticalScrollBar()->sizeHint().width();
    // The columns start at 40 + 115 + 60 + 100 + 60 = 375. With a frame of 1 and a scroll bar of
    // 17 that needs 394, so 406 is used; columns grown to 400 need 419, and the list takes that
    // width.
    placeList(sgJepum_, qMax(406, need), 161, true);
    // The first row becomes current, so Enter in the list takes the first product found.
    // productPicked checks the row against the model's products, which covers a search without
    // hits.
    sgJepum_->setCurrentIndex(sgJepum_->gridModel()->index(0, 1));
}

// One list serves four purposes, and the pick target decides where the row goes. With no current
// row nothing is stored, but the list still closes and the active flag is cleared.
void ContractSheetPanel::agentPicked() {
    if (cbgAgent_->currentRow() >= 0) {
        const QString code = cbgAgent_->text("코드"), name = cbgAgent_->text("담당명");
        switch (m_.pickTarget()) {
        case PickTarget::Seller:
            m_.pickSeller(code, name);
            // After the main seller the cursor goes to the extra seller's cell with the focus on
            // the add button, so the user can go on to add another or leave with Escape.
            setSheetCell(sheet::ExtraSeller);
            u_.btnAddAgent->show();
            u_.btnDelAgent->show();
            u_.btnAddAgent->setFocus();
            break;
        case PickTarget::ExtraSeller:
            // Name and code are appended together to keep the same index in both combos;
            // btnDelAgentClick removes them by that index. The text is selected so that the next
            // typed name replaces it and starts a new search.
            cbAgent_->addItem(name);
            u_.cbAgentCode->addItem(code);
            cbAgent_->setCurrentIndex(cbAgent_->count() - 1);
            cbAgent_->setFocus();
            cbAgent_->lineEdit()->selectAll();
            break;
        case PickTarget::Collector:
            m_.pickCollector(code, name);
            setSheetCell(sheet::SellerName);
            u_.sgUserNY->setFocus();
            break;
        case PickTarget::Schedule:
            // The panel does not write to the schedule itself. The signal hands the pick over, and
            // the list is closed below as for the other targets.
            emit scheduleCollectorPicked(code, name);
            break;
        default:
            break;
        }
        sheetModel_->refresh();
    }
    cbgAgent_->hide();
    m_.pickListActive = false;
}

void ContractSheetPanel::agentListEscape() {
    cbgAgent_->hide();
    m_.pickListActive = false;
    // Schedule returns early, because the sheet's cursor has no part in a pick made for the other
    // grid.
    if (m_.pickTarget() == PickTarget::Schedule) {
        u_.sgHalbu->setFocus();
        return;
    }
    if (m_.pickTarget() == PickTarget::Seller)
        setSheetCell(sheet::ExtraSeller);
    else if (m_.pickTarget() == PickTarget::Product)
        setSheetCell(sheet::Total);
    u_.sgUserNY->setFocus();
}

// Up on the first agent: back where the list was opened from.
void ContractSheetPanel::agentListLeft() {
    m_.pickListActive = false;
    cbgAgent_->hide();
    switch (m_.pickTarget()) {
    case PickTarget::ExtraSeller:
        setSheetCell(sheet::ExtraSeller);
        cbAgent_->setFocus();
        return;
    case PickTarget::Schedule:
        u_.sgHalbu->setFocus();
        return;
    default:
        // pickCell() leads back to the cell the list was opened for, wherever the cursor has gone
        // since.
        setSheetCell(m_.pickCell());
        u_.sgUserNY->setFocus();
        return;
    }
}

// With or without a chosen row, the rows are dropped and the cursor goes on to ProductName, so
// closing this list moves the entry forward.
void ContractSheetPanel::contactPicked() {
    if (cbgContact_->currentRow() >= 0) {
        m_.pickCanvasser(cbgContact_->text("코드"), cbgContact_->text("섭외자"));
    }
    cbgContact_->hide();
    cbgContact_->dataSet()->clear();
    setSheetCell(sheet::ProductName);
    u_.sgUserNY->setFocus();
    m_.pickListActive = false;
}

void ContractSheetPanel::productPicked() {
    const QModelIndex cur = sgJepum_->currentIndex();
    if (cur.isValid() && cur.row() < m_.products().size()) {
        // A copy, so the product stays valid whatever the model calls below do to the product
        // list.
        const ProductRow p = m_.products()[cur.row()];
        if (m_.pickTarget() == PickTarget::Product) {
            m_.pickProduct(p);
            setSheetCell(sheet::ExtraProduct);
            u_.btnAddJepum->show();
            u_.btnDelJepum->show();
            u_.btnAddJepum->setFocus();
        } else if (m_.pickTarget() == PickTarget::ExtraProduct) {
            cbJepum_->addItem(p.name);
            u_.cbJepumCode->addItem(p.code);
            cbJepum_->setCurrentIndex(cbJepum_->count() - 1);
            // The product's amounts are added to those of the contract. False means that the total
            // or the lump sum in the sheet could not be read as an amount; the user is told, and
            // the item stays in the combo.
            if (!m_.addExtraProductAmounts(p))
                ZRSys->Dlg->Warning("총금액이나 일시불금이 금액이 아닙니다.", "알림");
            cbJepum_->setFocus();
            cbJepum_->lineEdit()->selectAll();
        }
        sheetModel_->refresh();
    }
    sgJepum_->hide();
    m_.pickListActive = false;
}

void ContractSheetPanel::productListLeft() {
    m_.pickListActive = false;
    sgJepum_->hide();
    if (m_.pickTarget() == PickTarget::ExtraProduct) {
        setSheetCell(sheet::ExtraProduct);
        cbJepum_->setFocus();
    } else {
        setSheetCell(m_.pickCell());
        u_.sgUserNY->setFocus();
    }
}

void ContractSheetPanel::openDatePicker(QWidget* over, const QRect& cellRect, const QDate& date) {
    // Cell rectangles of the two grids are in viewport coordinates, so they are mapped from the
    // viewport. Mapping from the grid itself would shift the picker by frame and headers. For
    // another widget the rectangle is taken in its own coordinates.
    const QPoint p = over == u_.sgHalbu || over == u_.sgUserNY
                         ? static_cast<QAbstractScrollArea*>(over)->viewport()->mapTo(host_, cellRect.topLeft())
                         : over->mapTo(host_, cellRect.topLeft());
    dtInputDate_->openOver(QRect(p, cellRect.size()), date);
}

void ContractSheetPanel::datePicked() {
    // The picker is hidden as soon as a date is taken, so a second signal for the same pick finds
    // it hidden and applies nothing.
    if (!dtInputDate_->isVisible())
        return;
    const QDate d = dtInputDate_->date();
    dtInputDate_->hide();
    if (m_.pickTarget() == PickTarget::Schedule) {
        emit scheduleDatePicked(d);
        return;
    }
    // The cursor is put back on the cell the picker was opened for before the step is applied,
    // because MoveDown and MoveRight count from the current cell.
    const SheetCell target = m_.pickCell();
    setSheetCell(target);
    u_.sgUserNY->setFocus();
    applySheetStep(m_.sheetDatePicked(target, d));
}

void ContractSheetPanel::hideSheetLists() {
    // The element type is spelled out because the pointers have different classes and a plain
    // braced list could not deduce one. Hiding leaves pickListActive as it is.
    for (QWidget* w : std::initializer_list<QWidget*>{dtInputDate_, sgJepum_, cbgAgent_, cbgContact_})
        w->hide();
}

void ContractSheetPanel::setEnabled(bool on) {
    // The sheet stays readable: a user without the right sees it read-only.
    sheetModel_->setEditable(on);
    for (QWidget* w : std::initializer_list<QWidget*>{u_.btnAddAgent, u_.btnDelAgent, u_.btnAddJepum, u_.btnDelJepum,
                                                      cbAgent_, cbJepum_})
        w->setEnabled(on);
}

void ContractSheetPanel::resetForNewNumber() {
    clearExtraLists();
    dtInputDate_->setDate(Today());
}

// The four combos form two pairs of names and codes matched by index, so they are emptied
// together.
void ContractSheetPanel::clearExtraLists() {
    cbAgent_->clear();
    cbJepum_->clear();
    u_.cbAgentCode->clear();
    u_.cbJepumCode->clear();
}

// ===================================================================== extra sellers and products

void ContractSheetPanel::btnAddAgentClick() {
    // The button adds nothing by itself. It prepares cell, target and focus; typing in the combo
    // then opens the list, and agentPicked adds the chosen row.
    setSheetCell(sheet::ExtraSeller);
    m_.setPickTarget(PickTarget::ExtraSeller);
    cbAgent_->setFocus();
    SetHangulMode(host_);
}

void ContractSheetPanel::btnDelAgentClick() {
    setSheetCell(sheet::ExtraSeller);
    QComboBox* c = cbAgent_;
    // The index is read before the removal, because the combo changes it, and the code at the same
    // index goes too. Removing item 1 of three leaves two, with item 0 selected.
    const int i = c->currentIndex();
    if (i < 0)
        return;
    c->removeItem(i);
    if (i < u_.cbAgentCode->count())
        u_.cbAgentCode->removeItem(i);
    if (c->count())
        c->setCurrentIndex(0);
    else
        c->setEditText(QString());
}

void ContractSheetPanel::btnAddJepumClick() {
    setSheetCell(sheet::ExtraProduct);
    m_.setPickTarget(PickTarget::ExtraProduct);
    cbJepum_->setFocus();
    SetHangulMode(host_);
}

// Unlike an extra seller, an extra product also affects the contract, so after the combos have
// changed the model gets its code and returns a step to apply.
void ContractSheetPanel::btnDelJepumClick() {
    setSheetCell(sheet::ExtraProduct);
    QComboBox* c = cbJepum_;
    const int i = c->currentIndex();
    if (c->count() == 0 || i < 0)
        return;
    QString code;
    if (i < u_.cbJepumCode->count()) {
        code = u_.cbJepumCode->itemText(i);
        u_.cbJepumCode->removeItem(i);
    }
    c->removeItem(i);
    if (c->count())
        c->setCurrentIndex(0);
    else
        c->setEditText(QString());
    try {
        const auto step = m_.removeExtraProduct(code, messageAsker());
        // An empty result means there is no step to apply. Otherwise the cursor returns to
        // ExtraProduct afterwards, since the step may have moved it.
        if (!step)
            return;
        applySheetStep(*step);
        setSheetCell(sheet::ExtraProduct);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}
