#include "ledger/ui/contract_sheet_panel.h"

#include "core/won.h"
#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/ui/customer_entry_screen.h"
#include "ledger/ui/entry_view_kit.h"
#include "ledger/ui/schedule_panel.h"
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

ContractSheetPanel::ContractSheetPanel(TfrmRNCustom& screen)
    : QObject(&screen), s_(screen), u_(*screen.ui()), keys_(new KeyRouter(this)) {
    buildSheet();
    buildLists();
    routeKeys();
}

void ContractSheetPanel::buildSheet() {
    // 10 columns, 6 rows, no fixed cells.
    auto* model = new TextGridModel(&s_.sheet_.grid(), false, &s_);
    s_.sheetModel_ = model;
    using namespace sheet;
    model->setEditableColumns({DateColumn, NameColumn, CodeColumn, ContractColumn, TotalsColumn});
    // The extra seller and extra product cells are chosen from their lists.
    model->setReadOnlyCells({ExtraSeller.column + 100 * ExtraSeller.row, ExtraProduct.column + 100 * ExtraProduct.row});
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
    setupGridView(v, model, {65, 72, 65, 90, 50, 65, 90, 65, 90, 0}, 20);
    v->horizontalHeader()->hide();
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                       QAbstractItemView::EditKeyPressed);
    fitColumns(v, {1}, "0000-00-00");
    fitColumns(v, {6, 8}, "00,000,000");
    v->setItemDelegate(new EnterDelegate(
        v, [this] { sheetEnter(); }, {},
        [this](int row, int column, const QString& t) { sheetTyped(row, column, t); }));
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model->setEditable(true);

    for (QComboBox** combo : {&s_.cbAgent, &s_.cbJepum}) {
        auto* c = new QComboBox(&s_);
        c->setObjectName(combo == &s_.cbAgent ? "cbAgent" : "cbJepum");
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        paintBackground(c, kMoneyGreen);
        *combo = c;
    }
    v->setIndexWidget(model->index(sheet::ExtraSeller.row, sheet::ExtraSeller.column), s_.cbAgent);
    v->setIndexWidget(model->index(sheet::ExtraProduct.row, sheet::ExtraProduct.column), s_.cbJepum);

    connect(u_.btnAddAgent, &QPushButton::clicked, this, [this] { btnAddAgentClick(); });
    connect(u_.btnDelAgent, &QPushButton::clicked, this, [this] { btnDelAgentClick(); });
    connect(u_.btnAddJepum, &QPushButton::clicked, this, [this] { btnAddJepumClick(); });
    connect(u_.btnDelJepum, &QPushButton::clicked, this, [this] { btnDelJepumClick(); });
    connect(s_.cbAgent->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        setSheetCell(sheet::ExtraSeller);
        s_.setPickTarget(PickTarget::ExtraSeller);
        openAgentList(0, t);
    });
    connect(s_.cbJepum->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        setSheetCell(sheet::ExtraProduct);
        s_.setPickTarget(PickTarget::ExtraProduct);
        openProductList(t, false);
    });
    connect(v, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (s_.PickListActive)
            return;
        for (QWidget* w : {u_.btnAddAgent, u_.btnDelAgent, u_.btnAddJepum, u_.btnDelJepum})
            w->setVisible(false);
        hideSheetLists();
        s_.setPickTarget(SheetCell{i.column(), i.row()});
    });
}

void ContractSheetPanel::buildLists() {
    const QVector<DataSetField> agentFields = {{"코드", "코드", 40}, {"담당명", "담당명", 100}, {"전화", "전화", 95}};
    cbgAgent_ = new DataPickList("cbgAgent", "qryAgent", agentFields, &s_);
    connect(cbgAgent_, &DataPickList::picked, this, [this] { agentPicked(); });
    connect(cbgAgent_, &DataPickList::escaped, this, [this] { agentListEscape(); });
    connect(cbgAgent_, &DataPickList::leftUpward, this, [this] { agentListLeft(); });

    cbgContact_ = new DataPickList("cbgContact", "qryContact",
                                   {{"코드", "코드", 40}, {"섭외자", "섭외자", 100}, {"전화", "전화", 95}}, &s_);
    connect(cbgContact_, &DataPickList::picked, this, [this] { contactPicked(); });
    connect(cbgContact_, &DataPickList::escaped, this, [this] {
        cbgContact_->hide();
        s_.PickListActive = false;
        (s_.PickTarget == PickTarget::Schedule ? static_cast<QWidget*>(u_.sgHalbu) : u_.sgUserNY)->setFocus();
    });
    connect(cbgContact_, &DataPickList::leftUpward, this, [this] {
        s_.PickListActive = false;
        cbgContact_->hide();
        setSheetCell(sheet::CanvasserName);
        u_.sgUserNY->setFocus();
    });

    sgJepum_ = new TextPickList("sgJepum", &s_.jepum_, &s_);
    sgJepum_->gridModel()->setStyler([](int, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return kFocusColor;
        if (role == Qt::TextAlignmentRole && (column == 2 || column == 4))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    });
    connect(sgJepum_, &QTableView::doubleClicked, this, [this] { productPicked(); });
    connect(sgJepum_, &TextPickList::keyTyped, this, [this] { s_.PickListActive = false; });
    connect(sgJepum_, &TextPickList::picked, this, [this] { productPicked(); });
    connect(sgJepum_, &TextPickList::escaped, this, [this] {
        sgJepum_->hide();
        u_.sgUserNY->setFocus();
    });
    connect(sgJepum_, &TextPickList::leftUpward, this, [this] { productListLeft(); });

    dtInputDate_ = new DatePickerPopup("dtInputDate", &s_);
    connect(dtInputDate_, &DatePickerPopup::picked, this, [this] { datePicked(); });
    connect(dtInputDate_, &DatePickerPopup::escaped, this, [this] {
        dtInputDate_->hide();
        (s_.PickTarget == PickTarget::Schedule ? static_cast<QWidget*>(u_.sgHalbu) : u_.sgUserNY)->setFocus();
    });
}

// ===================================================================== keys and focus

void ContractSheetPanel::routeKeys() {
    keys_->onKeyPress({u_.sgUserNY}, [this](QWidget*, QKeyEvent* k) { return sheetKey(k); });
    keys_->onKeyPress({s_.cbAgent, s_.cbJepum},
                      [this](QWidget* w, QKeyEvent* k) { return comboKey(w == s_.cbAgent, k); });
    keys_->onKeyPress({u_.btnAddAgent, u_.btnDelAgent, u_.btnAddJepum, u_.btnDelJepum},
                      [this](QWidget* w, QKeyEvent* k) {
                          if (k->key() != Qt::Key_Escape)
                              return false;
                          const bool agent = w == u_.btnAddAgent || w == u_.btnDelAgent;
                          s_.PickListActive = false;
                          (agent ? u_.btnAddAgent : u_.btnAddJepum)->hide();
                          (agent ? u_.btnDelAgent : u_.btnDelJepum)->hide();
                          setSheetCell(agent ? sheet::CanvasserName : sheet::Total);
                          u_.sgUserNY->setFocus();
                          return true;
                      });
    keys_->onFocus({u_.sgUserNY, s_.cbAgent, s_.cbJepum, u_.btnAddAgent, u_.btnAddJepum},
                   [this](QWidget* w, bool in) { focusChanged(w, in); });
}

void ContractSheetPanel::focusChanged(QWidget* w, bool in) {
    if (w == u_.sgUserNY) {
        focusColour(u_.sgUserNY, in, s_.palette().color(QPalette::Base));
        if (in) {
            SetHangulMode(&s_);
        } else if (!s_.closing_ && !editorOpen(u_.sgUserNY) && s_.sheetModel_->isEditable()) {
            // Leaving the sheet on 반입일 applies the full return.
            const SheetStep step = s_.sheet_.leave(sheetCell(), s_.schedule_);
            if (step.scheduleChanged || !step.result.message.isEmpty()) {
                s_.showMessage(step.result);
                s_.refreshGrids();
            }
        }
    } else if (w == s_.cbAgent || w == s_.cbJepum) {
        focusColour(w, in, kMoneyGreen);
        if (in) {
            const bool agent = w == s_.cbAgent;
            (agent ? u_.btnAddAgent : u_.btnAddJepum)->show();
            (agent ? u_.btnDelAgent : u_.btnDelJepum)->show();
        }
    } else {
        u_.lbInfo->setVisible(in);   // btnAddAgent, btnAddJepum
    }
}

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
    if (!s_.sheetModel_->isEditable())
        return false;
    if (emptyCurrentCell(u_.sgUserNY, key))
        return true;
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
                s_.PickListActive = true;
                s_.setPickTarget(i.target);
                i.list->setFocus();
                return true;
            }
    }
    return sheetArrow(c, key);
}

// F1: the list or the date picker of the cell.
bool ContractSheetPanel::sheetF1(SheetCell c) {
    s_.setPickTarget(c);
    QTableView* v = u_.sgUserNY;
    if (c == sheet::CanvasserName) {
        openCanvasserList(QString(), true);
    } else if (c == sheet::SellerName || c == sheet::CollectorName) {
        openAgentList(c == sheet::SellerName ? 1 : 2, QString());
    } else if (c.column == sheet::DateColumn && c != sheet::CollectorName) {
        const QDate d = TextDate(s_.sheet_.text(c));
        openDatePicker(v, v->visualRect(s_.sheetModel_->index(c.row, c.column)), d.isValid() ? d : Today());
    } else if (c == sheet::PartialReturnDate) {
        openDatePicker(v, v->visualRect(s_.sheetModel_->index(c.row, c.column)), Today());
    }
    return true;
}

bool ContractSheetPanel::sheetArrow(SheetCell c, int key) {
    SheetStep step;
    if (key == Qt::Key_Down)
        step = s_.sheet_.keyDown(c, s_.schedule_);
    else if (key == Qt::Key_Up)
        step = s_.sheet_.keyUp(c, s_.schedule_);
    else if (key == Qt::Key_Right)
        step = s_.sheet_.keyRight(c, s_.schedule_);
    else
        return false;
    if (step.next == SheetStep::Next::Stay && step.result.message.isEmpty()) {
        s_.refreshGrids();
        setSheetCell(c);
        return false;   // the grid moves its cursor
    }
    if (step.next == SheetStep::Next::OpenDatePicker)
        s_.setPickTarget(c);
    applySheetStep(step);
    return true;
}

bool ContractSheetPanel::comboKey(bool agent, QKeyEvent* k) {
    if (IsEnterKey(k)) {
        if (agent) {
            setSheetCell(sheet::ExtraSeller);
            s_.setPickTarget(PickTarget::ExtraSeller);
            openAgentList(0, s_.cbAgent->currentText());
            cbgAgent_->setFocus();
        } else {
            setSheetCell(sheet::ExtraProduct);
            s_.setPickTarget(PickTarget::ExtraProduct);
            openProductList(s_.cbJepum->currentText(), false);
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
            s_.PickListActive = true;
            s_.setPickTarget(i.target);
            i.list->setFocus();
            break;
        }
    return true;   // the combo's selection never changes by Down
}

// ===================================================================== cells

SheetCell ContractSheetPanel::sheetCell() const {
    const QModelIndex i = u_.sgUserNY->currentIndex();
    return i.isValid() ? SheetCell{i.column(), i.row()} : sheet::SaleDate;
}

void ContractSheetPanel::setSheetCell(SheetCell c) {
    u_.sgUserNY->setCurrentIndex(s_.sheetModel_->index(c.row, c.column));
}

void ContractSheetPanel::sheetEnter() {
    if (!s_.sheetModel_->isEditable())
        return;
    const SheetCell c = sheetCell();
    s_.PickListActive = false;
    s_.setPickTarget(c);
    applySheetStep(s_.sheet_.enter(c, s_.schedule_, s_.asker()));
}

void ContractSheetPanel::applySheetStep(const SheetStep& step) {
    s_.showMessage(step.result);
    const SheetCell at = sheetCell();
    s_.refreshGrids();
    setSheetCell(at);
    QTableView* v = u_.sgUserNY;
    using N = SheetStep::Next;
    switch (step.next) {
    case N::Stay:
        break;
    case N::MoveDown:
        if (at.row < 5)
            setSheetCell({at.column, at.row + 1});
        break;
    case N::MoveRight:
        if (at.column < 8)
            setSheetCell({at.column + 1, at.row});
        break;
    case N::GoTo:
        setSheetCell(step.cell);
        v->setFocus();
        break;
    case N::OpenDatePicker:
        openDatePicker(v, v->visualRect(s_.sheetModel_->index(at.row, at.column)),
                       step.pickerDate.isValid() ? step.pickerDate : Today());
        break;
    case N::OpenSellerList:
    case N::OpenCollectorList:
        s_.setPickTarget(step.next == N::OpenSellerList ? PickTarget::Seller : PickTarget::Collector);
        openAgentList(step.next == N::OpenSellerList ? 1 : 2, QString());
        s_.PickListActive = true;
        cbgAgent_->setFocus();
        break;
    case N::OpenCanvasserList: {
        const QString t = s_.sheet_.text(sheet::CanvasserName).trimmed();
        openCanvasserList(t, t.isEmpty());
        s_.PickListActive = true;
        cbgContact_->setFocus();
        break;
    }
    case N::OpenProductSearch:
        s_.setPickTarget(PickTarget::Product);
        openProductList(s_.sheet_.text(sheet::ProductName).trimmed(), true);
        s_.PickListActive = true;
        sgJepum_->setFocus();
        break;
    case N::FocusSaveOrModify:
        // The re-spread leaves the cursor on 월정액 before handing over.
        if (!(step.cell == SheetCell{}))
            setSheetCell(step.cell);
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
    if (s_.PickListActive || cbgAgent_->hasFocus() || cbgContact_->hasFocus() || sgJepum_->hasFocus())
        return;
    const SheetCell c{column, row};
    if (c == sheet::SellerName) {
        s_.setPickTarget(PickTarget::Seller);
        openAgentList(0, text);
    } else if (c == sheet::CanvasserName) {
        openCanvasserList(text, false);
    } else if (c == sheet::ProductName) {
        s_.setPickTarget(PickTarget::Product);
        openProductList(text, true);
    }
}

// ===================================================================== pick lists

void ContractSheetPanel::placeList(QWidget* list, int width, int height, bool product) {
    QTableView* v = u_.sgUserNY;
    const SheetCell c = sheetCell();
    const QPoint origin = v->mapTo(&s_, QPoint(0, 0));
    const int rowHeight = v->verticalHeader()->defaultSectionSize();
    int left = origin.x() + v->columnWidth(0) + v->columnWidth(1) + v->columnWidth(2) + (product ? 5 : 4);
    if (c.column == sheet::DateColumn && list == cbgAgent_)   // the collector's list
        left = origin.x() + v->columnWidth(0) + 4;
    const int top = origin.y() + rowHeight * (c.row + 1) + (product ? 5 : 3);
    list->setGeometry(left, top, width, height);
    list->show();
    list->raise();
}

void ContractSheetPanel::openAgentList(int mode, const QString& text) {
    if (!s_.ctx_.db)
        return;
    try {
        PickLists lists(*s_.ctx_.db);
        const QVector<PickRow> rows = mode == 0 ? lists.agentsByName(text.trimmed()) : lists.agentsByCode(mode == 1);
        QVector<QVector<QVariant>> data;
        for (const PickRow& r : rows)
            data.append({r.code, r.name, r.phone});
        cbgAgent_->setRows(data);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (s_.PickTarget == PickTarget::Schedule) {
        QTableView* g = u_.sgHalbu;
        const QRect r = g->visualRect(g->currentIndex());
        const QPoint p = g->viewport()->mapTo(&s_, QPoint(r.left(), r.bottom() + 2));
        cbgAgent_->popUp(QRect(p.x(), p.y(), 269, 161));
    } else {
        placeList(cbgAgent_, 269, 161, false);
    }
}

void ContractSheetPanel::openCanvasserList(const QString& text, bool ofOffice) {
    if (!s_.ctx_.db)
        return;
    try {
        PickLists lists(*s_.ctx_.db);
        const QVector<PickRow> rows =
            ofOffice ? lists.canvassersOfOffice(s_.lbOfficeCode->text()) : lists.canvassersByName(text);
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
    if (!s_.ctx_.db)
        return;
    try {
        products_ = PickLists(*s_.ctx_.db).productsByName(text);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    TextGrid& g = s_.jepum_;
    g.setRowCount(qMax(2, int(products_.size()) + 1));
    for (int r = 1; r < g.rowCount(); ++r)
        g.setRow(r, QStringList(5, QString()));
    for (int i = 0; i < products_.size(); ++i) {
        const ProductRow& p = products_[i];
        const Won a(p.price), l(p.lumpSum);
        g.setRow(i + 1, {p.code, p.name, padded ? a.padded(10) : a.text(), p.maker, padded ? l.padded(10) : l.text()});
    }
    sgJepum_->gridModel()->refresh();
    // 406 wide, or wider when the columns had to grow for the font.
    const int need = sgJepum_->horizontalHeader()->length() + 2 * sgJepum_->frameWidth() +
                     sgJepum_->verticalScrollBar()->sizeHint().width();
    placeList(sgJepum_, qMax(406, need), 161, true);
    sgJepum_->setCurrentIndex(sgJepum_->gridModel()->index(0, 1));
}

void ContractSheetPanel::agentPicked() {
    if (cbgAgent_->currentRow() >= 0) {
        const QString code = cbgAgent_->text("코드"), name = cbgAgent_->text("담당명");
        switch (s_.PickTarget) {
        case PickTarget::Seller:
            s_.sheet_.setText(sheet::SellerName, name);
            s_.sheet_.setText(sheet::SellerCode, code);
            setSheetCell(sheet::ExtraSeller);
            u_.btnAddAgent->show();
            u_.btnDelAgent->show();
            u_.btnAddAgent->setFocus();
            break;
        case PickTarget::ExtraSeller:
            s_.cbAgent->addItem(name);
            u_.cbAgentCode->addItem(code);
            s_.cbAgent->setCurrentIndex(s_.cbAgent->count() - 1);
            s_.cbAgent->setFocus();
            s_.cbAgent->lineEdit()->selectAll();
            break;
        case PickTarget::Collector:
            s_.sheet_.setText(sheet::CollectorName, name);
            s_.sheet_.setText(sheet::CollectorCode, code);
            setSheetCell(sheet::SellerName);
            u_.sgUserNY->setFocus();
            break;
        case PickTarget::Schedule:
            s_.schedulePanel_->collectorPicked(code, name);
            break;
        default:
            break;
        }
        s_.sheetModel_->refresh();
    }
    cbgAgent_->hide();
    s_.PickListActive = false;
}

void ContractSheetPanel::agentListEscape() {
    cbgAgent_->hide();
    s_.PickListActive = false;
    if (s_.PickTarget == PickTarget::Schedule) {
        u_.sgHalbu->setFocus();
        return;
    }
    if (s_.PickTarget == PickTarget::Seller)
        setSheetCell(sheet::ExtraSeller);
    else if (s_.PickTarget == PickTarget::Product)
        setSheetCell(sheet::Total);
    u_.sgUserNY->setFocus();
}

// Up on the first agent: back where the list was opened from.
void ContractSheetPanel::agentListLeft() {
    s_.PickListActive = false;
    cbgAgent_->hide();
    switch (s_.PickTarget) {
    case PickTarget::ExtraSeller:
        setSheetCell(sheet::ExtraSeller);
        s_.cbAgent->setFocus();
        return;
    case PickTarget::Schedule:
        u_.sgHalbu->setFocus();
        return;
    default:
        setSheetCell(s_.pickCell());
        u_.sgUserNY->setFocus();
        return;
    }
}

void ContractSheetPanel::contactPicked() {
    if (cbgContact_->currentRow() >= 0) {
        s_.sheet_.setText(sheet::CanvasserName, cbgContact_->text("섭외자"));
        s_.sheet_.setText(sheet::CanvasserCode, cbgContact_->text("코드"));
        s_.sheetModel_->refresh();
    }
    cbgContact_->hide();
    cbgContact_->dataSet()->clear();
    setSheetCell(sheet::ProductName);
    u_.sgUserNY->setFocus();
    s_.PickListActive = false;
}

void ContractSheetPanel::productPicked() {
    const QModelIndex cur = sgJepum_->currentIndex();
    if (cur.isValid() && cur.row() < products_.size()) {
        const ProductRow& p = products_[cur.row()];
        ContractSheet& sh = s_.sheet_;
        if (s_.PickTarget == PickTarget::Product) {
            sh.setText(sheet::ProductName, p.name);
            sh.setText(sheet::ProductCode, p.code);
            sh.setText(sheet::Total, Won(p.price).text());
            sh.setText(sheet::LumpSum, Won(p.lumpSum).text());
            setSheetCell(sheet::ExtraProduct);
            u_.btnAddJepum->show();
            u_.btnDelJepum->show();
            u_.btnAddJepum->setFocus();
        } else if (s_.PickTarget == PickTarget::ExtraProduct) {
            for (SheetCell c : {sheet::Total, sheet::LumpSum})
                if (sh.text(c).trimmed().isEmpty())
                    sh.setText(c, "0");
            s_.cbJepum->addItem(p.name);
            u_.cbJepumCode->addItem(p.code);
            s_.cbJepum->setCurrentIndex(s_.cbJepum->count() - 1);
            const auto total = Won::Parse(sh.text(sheet::Total), Won::Empty::Zero);
            const auto lump = Won::Parse(sh.text(sheet::LumpSum), Won::Empty::Zero);
            if (total && lump) {
                sh.setText(sheet::Total, (*total + Won(p.price)).text());
                sh.setText(sheet::LumpSum, (*lump + Won(p.lumpSum)).text());
            } else {
                ZRSys->Dlg->Warning("총금액이나 일시불금이 금액이 아닙니다.", "알림");
            }
            s_.cbJepum->setFocus();
            s_.cbJepum->lineEdit()->selectAll();
        }
        s_.sheetModel_->refresh();
    }
    sgJepum_->hide();
    s_.PickListActive = false;
}

void ContractSheetPanel::productListLeft() {
    s_.PickListActive = false;
    sgJepum_->hide();
    if (s_.PickTarget == PickTarget::ExtraProduct) {
        setSheetCell(sheet::ExtraProduct);
        s_.cbJepum->setFocus();
    } else {
        setSheetCell(s_.pickCell());
        u_.sgUserNY->setFocus();
    }
}

void ContractSheetPanel::openDatePicker(QWidget* over, const QRect& cellRect, const QDate& date) {
    const QPoint p = over == u_.sgHalbu || over == u_.sgUserNY
                         ? static_cast<QAbstractScrollArea*>(over)->viewport()->mapTo(&s_, cellRect.topLeft())
                         : over->mapTo(&s_, cellRect.topLeft());
    dtInputDate_->openOver(QRect(p, cellRect.size()), date);
}

void ContractSheetPanel::datePicked() {
    if (!dtInputDate_->isVisible())
        return;
    const QDate d = dtInputDate_->date();
    dtInputDate_->hide();
    if (s_.PickTarget == PickTarget::Schedule) {
        s_.schedulePanel_->datePicked(d);
        return;
    }
    const SheetCell target = s_.pickCell();
    setSheetCell(target);
    u_.sgUserNY->setFocus();
    applySheetStep(s_.sheet_.datePicked(target, d, s_.schedule_));
}

void ContractSheetPanel::hideSheetLists() {
    for (QWidget* w : std::initializer_list<QWidget*>{dtInputDate_, sgJepum_, cbgAgent_, cbgContact_})
        w->hide();
}

void ContractSheetPanel::clearExtraLists() {
    s_.cbAgent->clear();
    s_.cbJepum->clear();
    u_.cbAgentCode->clear();
    u_.cbJepumCode->clear();
}

// ===================================================================== extra sellers and products

void ContractSheetPanel::btnAddAgentClick() {
    setSheetCell(sheet::ExtraSeller);
    s_.setPickTarget(PickTarget::ExtraSeller);
    s_.cbAgent->setFocus();
    SetHangulMode(&s_);
}

void ContractSheetPanel::btnDelAgentClick() {
    setSheetCell(sheet::ExtraSeller);
    QComboBox* c = s_.cbAgent;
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
    s_.setPickTarget(PickTarget::ExtraProduct);
    s_.cbJepum->setFocus();
    SetHangulMode(&s_);
}

void ContractSheetPanel::btnDelJepumClick() {
    setSheetCell(sheet::ExtraProduct);
    QComboBox* c = s_.cbJepum;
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
    if (code.isEmpty() || !s_.ctx_.db)
        return;
    try {
        const auto prices = ContractSheet::ReadProductPrices(*s_.ctx_.db, code);
        if (!prices)
            return;
        applySheetStep(s_.sheet_.removeProductAmounts(prices->first, prices->second, s_.schedule_, s_.asker()));
        setSheetCell(sheet::ExtraProduct);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}
