#include "ledger/ui/customer_entry_screen.h"

#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/address_search.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_stepping.h"
#include "ledger/resident_number.h"
#include "ledger/schedule_grid.h"
#include "widgets/check_box_grid.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/spin_button.h"
#include "widgets/text_grid_model.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

const QColor kFocusColor(242, 243, 211);
const QColor kCaptionColor(243, 218, 246);
const QColor kNumberBarColor(233, 196, 244);
const QColor kMoneyGreen(192, 220, 192);
const QColor kPresentHeader(198, 244, 239);

// The birth-date half of the resident number as typed so far; a failed check
// is shown in a warning box.
bool BirthDatePartAccepted(const QString& text) {
    const QString warning = BirthDateWarning(CheckBirthDate(text));
    if (warning.isEmpty())
        return true;
    ZRSys->Dlg->Warning(warning);
    return false;
}

// A cell editor of the view has the focus.
bool editorOpen(const QTableView* v) {
    const QWidget* f = QApplication::focusWidget();
    return f && f != v && v->isAncestorOf(f);
}

void paintBackground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

void setupGridView(QTableView* v, TextGridModel* m, const QList<int>& widths, int rowHeight = 18) {
    v->setModel(m);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(rowHeight);
    v->verticalHeader()->setMinimumSectionSize(rowHeight);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setMinimumSectionSize(0);
    v->horizontalHeader()->setFixedHeight(rowHeight + 2);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < widths.size(); ++i) {
        v->setColumnHidden(i, widths[i] == 0);
        if (widths[i] > 0)
            v->setColumnWidth(i, widths[i]);
    }
}

// The widths of the grids were set for a narrower Windows font: a column
// whose sample text (a date, an amount) does not fit is widened to fit it.
void fitColumns(QTableView* v, const QList<int>& columns, const QString& sample) {
    const int need = v->fontMetrics().horizontalAdvance(sample) + 10;
    for (int c : columns)
        if (!v->isColumnHidden(c) && v->columnWidth(c) < need)
            v->setColumnWidth(c, need);
}

void headerColour(QTableView* v, const QColor& c) {
    v->horizontalHeader()->setStyleSheet(QString("QHeaderView::section { background-color: %1; border: 1px solid "
                                                 "#b0a0b8; padding: 0px 2px; }")
                                             .arg(c.name()));
}

TextGrid headedGrid(const QStringList& header, int rows = 2) {
    TextGrid g(int(header.size()), rows);
    g.setHeader(header);
    return g;
}

}  // namespace

// Enter in a cell editor commits the text, closes the editor and then runs
// the screen's Enter handler of the grid; typing in the sheet reports each
// change (the pick lists open while a name is typed).
class EnterDelegate : public QStyledItemDelegate {
public:
    EnterDelegate(TfrmRNCustom* screen, QTableView* view, std::function<void()> onEnter)
        : QStyledItemDelegate(view), screen_(screen), view_(view), onEnter_(std::move(onEnter)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setFrame(false);
            if (view_ == screen_->ui()->sgUserNY) {
                const int row = index.row(), column = index.column();
                QObject::connect(e, &QLineEdit::textEdited, screen_,
                                 [s = screen_, row, column](const QString& t) { s->sheetTyped(row, column, t); });
            }
        }
        return w;
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (IsEnterKey(k)) {
                auto* w = qobject_cast<QWidget*>(editor);
                emit commitData(w);
                emit closeEditor(w, QAbstractItemDelegate::NoHint);
                QTimer::singleShot(0, screen_, onEnter_);
                return true;
            }
            if (view_ == screen_->ui()->sgHalbu && k->key() == Qt::Key_F4) {
                auto* w = qobject_cast<QWidget*>(editor);
                emit commitData(w);
                emit closeEditor(w, QAbstractItemDelegate::NoHint);
                QTimer::singleShot(0, screen_, [s = screen_] { s->ActSaveIncomExecute(); });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    TfrmRNCustom* screen_;
    QTableView* view_;
    std::function<void()> onEnter_;
};

// ===================================================================== creation

TfrmRNCustom::TfrmRNCustom(const RNCustomContext& context, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmRNCustom>()), ctx_(context) {
    ui_->setupUi(this);
    // The desk's font: 돋움 9 pt, NanumGothic where 돋움 is not installed.
    QFont font;
    font.setFamilies({"돋움", "Dotum", "NanumGothic"});
    font.setPointSize(9);
    setFont(font);
    lbOfficeCode = new QLabel(this);
    lbOfficeCode->setObjectName("lbOfficeCode");
    lbOfficeCode->hide();
    if (auto* l = qobject_cast<QBoxLayout*>(ui_->pnLeft->layout())) {
        l->setStretchFactor(ui_->sgHalbu, 3);
        l->setStretchFactor(ui_->pcGogaeg, 2);
    }
    buildGrids();
    buildFloatingLists();
    connectHandlers();
    FormCreate();
}

TfrmRNCustom::~TfrmRNCustom() {
    // The grids' cells are members of the screen: the views let go of them
    // before the members go.
    for (TextGridModel* m : findChildren<TextGridModel*>())
        m->setGrid(nullptr);
}

bool TfrmRNCustom::gradeIn(std::initializer_list<int> grades) const {
    for (int g : grades)
        if (g == ctx_.grade)
            return true;
    return false;
}

void TfrmRNCustom::buildGrids() {
    // Contract sheet: 10 columns, 6 rows, no fixed cells.
    sheetModel_ = new TextGridModel(&sheet_.grid(), false, this);
    sheetModel_->setEditableColumns({1, 3, 4, 6, 8});
    sheetModel_->setReadOnlyCells({3 + 100 * 1, 3 + 100 * 4});
    sheetModel_->setStyler([](int, int column, int role) -> QVariant {
        const bool caption = column == 0 || column == 2 || column == 5 || column == 7;
        if (role == Qt::BackgroundRole) {
            if (caption)
                return kCaptionColor;
            if (column == 1 || column == 6 || column == 8)
                return QColor(Qt::white);
        }
        if (role == Qt::TextAlignmentRole) {
            if (caption || column == 1)
                return int(Qt::AlignCenter);
            if (column == 6 || column == 8)
                return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    });
    QTableView* sheetView = ui_->sgUserNY;
    setupGridView(sheetView, sheetModel_, {65, 72, 65, 90, 50, 65, 90, 65, 90, 0}, 20);
    sheetView->horizontalHeader()->hide();
    sheetView->setSelectionMode(QAbstractItemView::SingleSelection);
    sheetView->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    fitColumns(sheetView, {1}, "0000-00-00");
    fitColumns(sheetView, {6, 8}, "00,000,000");
    sheetView->setItemDelegate(new EnterDelegate(this, sheetView, [this] { sheetEnter(); }));
    sheetView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sheetView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sheetModel_->setEditable(true);

    cbAgent = new QComboBox(this);
    cbAgent->setObjectName("cbAgent");
    cbAgent->setEditable(true);
    cbAgent->setInsertPolicy(QComboBox::NoInsert);
    cbJepum = new QComboBox(this);
    cbJepum->setObjectName("cbJepum");
    cbJepum->setEditable(true);
    cbJepum->setInsertPolicy(QComboBox::NoInsert);
    sheetView->setIndexWidget(sheetModel_->index(1, 3), cbAgent);
    sheetView->setIndexWidget(sheetModel_->index(4, 3), cbJepum);
    for (QComboBox* c : {cbAgent, cbJepum})
        paintBackground(c, kMoneyGreen);

    // Schedule grid.
    schedule_ = CustomerRecord::EmptySchedule();
    halbuModel_ = new TextGridModel(&schedule_, true, this);
    halbuModel_->setEditableColumns({1, 2, 3, 4, 5, 6, 7, 8, 10});
    halbuModel_->setStyler([this](int row, int column, int role) -> QVariant {
        if (row == 0)
            return {};
        if (role == Qt::BackgroundRole && row < schedule_.rowCount() &&
            sched::IsTrue(schedule_.cell(row, sched::PaidMark)))
            return PaidColor();
        if (role == Qt::TextAlignmentRole) {
            switch (column) {
            case 1: case 3: case 4: case 8:
                return int(Qt::AlignCenter);
            case 0: case 2: case 5: case 6: case 7: case 10:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                break;
            }
        }
        return {};
    });
    setupGridView(ui_->sgHalbu, halbuModel_, {18, 70, 70, 70, 70, 70, 70, 70, 70, 0, 50, 0, 0});
    fitColumns(ui_->sgHalbu, {0}, "000");
    fitColumns(ui_->sgHalbu, {1, 3, 4}, "0000-00-00");
    fitColumns(ui_->sgHalbu, {2, 5}, "00,000,000");
    headerColour(ui_->sgHalbu, kCaptionColor);
    ui_->sgHalbu->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    ui_->sgHalbu->setItemDelegate(new EnterDelegate(this, ui_->sgHalbu, [this] { halbuConfirm(); }));
    ui_->sgHalbu->setContextMenuPolicy(Qt::CustomContextMenu);

    // Side grids.
    sangseModel_ = new TextGridModel(&sangse_, true, this);
    setupGridView(ui_->sgSangse, sangseModel_, {18, 70, 300});
    ui_->sgSangse->horizontalHeader()->setStretchLastSection(true);
    fitColumns(ui_->sgSangse, {1}, "0000-00-00");
    headerColour(ui_->sgSangse, kCaptionColor);
    callsModel_ = new TextGridModel(&calls_, true, this);
    setupGridView(ui_->sgRepCall, callsModel_, {21, 70, 70, 600, 70, 70});
    fitColumns(ui_->sgRepCall, {1, 5}, "0000-00-00");
    // The call text takes the width the panel has left (600 on a wide
    // screen), so the promised date stays in sight on a narrow one; the text
    // wraps.
    ui_->sgRepCall->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    headerColour(ui_->sgRepCall, kCaptionColor);
    presentsModel_ = new TextGridModel(&presents_, true, this);
    presentsModel_->setStyler([](int, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole)
            return int((column == 0 || column == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    });
    setupGridView(ui_->sgPresent, presentsModel_, {35, 80, 200, 35, 400});
    headerColour(ui_->sgPresent, kPresentHeader);
    hthModel_ = new TextGridModel(&hth_, true, this);
    setupGridView(ui_->sgHTH, hthModel_, {30, 70, 200, 300, 200, 0, 140, 140, 0, 0, 0, 0, 0});
    modifyModel_ = new TextGridModel(&modify_, true, this);
    setupGridView(ui_->sgModify, modifyModel_, {30, 70, 50, 70, 60, 80, 70, 70, 70, 40, 70, 70});
    fitColumns(ui_->sgModify, {1, 6}, "0000-00-00");
    fitColumns(ui_->sgModify, {2}, "00:00:00");
    fitColumns(ui_->sgModify, {4}, "000-0000");
    fitColumns(ui_->sgModify, {7, 8, 10, 11}, "00,000,000");
}

void TfrmRNCustom::buildFloatingLists() {
    auto floating = [this](QWidget* w, const char* name) {
        w->setObjectName(name);
        w->hide();
        w->installEventFilter(this);
    };
    // Number-search list.
    gogaekModel_ = new TextGridModel(&gogaek_, true, this);
    sgGogaek_ = new QTableView(this);
    floating(sgGogaek_, "sgGogaek");
    setupGridView(sgGogaek_, gogaekModel_, {});
    sgGogaek_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(sgGogaek_, &QTableView::doubleClicked, this, [this] { searchListPick(false); });
    // Product list.
    jepumModel_ = new TextGridModel(&jepum_, true, this);
    jepumModel_->setStyler([](int, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return kFocusColor;
        if (role == Qt::TextAlignmentRole && (column == 2 || column == 4))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    });
    sgJepum_ = new QTableView(this);
    floating(sgJepum_, "sgJepum");
    setupGridView(sgJepum_, jepumModel_, {});
    sgJepum_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(sgJepum_, &QTableView::doubleClicked, this, [this] { productPicked(); });

    auto pickGrid = [&](TCheckBoxGrid*& grid, DataSetModel*& model, const char* name, const char* dataset,
                        const QVector<DataSetField>& fields) {
        model = new DataSetModel(this);
        model->setObjectName(dataset);
        model->setFields(fields);
        grid = new TCheckBoxGrid(this);
        floating(grid, name);
        grid->setFixedCols(1);
        grid->setModel(model);
        grid->applyFieldWidths();
    };
    pickGrid(cbgGogaeg_, qryGogaeg_, "cbgGogaeg", "qryGogaeg",
             {{"고객번호", "고객번호", 55}, {"고객명", "고객명", 80}, {"주민번호", "주민번호", 90},
              {"세대주", "세대주", 90}, {"직장명", "직장명", 120}, {"휴대폰", "휴대폰", 95},
              {"주소1", "주소1", 130}, {"사업장코드", "사업장코드", 0}});
    connect(cbgGogaeg_, &QTableView::doubleClicked, this, [this] { pickCustomer(); });
    pickGrid(cbgZip_, qryZip_, "cbgZip", "qryZip",
             {{"우편번호", "우편번호", 55}, {"시도", "시도", 60}, {"구군", "구군", 70}, {"동", "동", 170},
              {"번지", "번지", 250}, {"ddd", "ddd", 0}});
    connect(cbgZip_, &QTableView::doubleClicked, this, [this] { zipPicked(); });
    pickGrid(cbgAgent_, qryAgent_, "cbgAgent", "qryAgent",
             {{"코드", "코드", 40}, {"담당명", "담당명", 100}, {"전화", "전화", 95}});
    connect(cbgAgent_, &QTableView::doubleClicked, this, [this] { agentPicked(); });
    pickGrid(cbgContact_, qryContact_, "cbgContact", "qryContact",
             {{"코드", "코드", 40}, {"섭외자", "섭외자", 100}, {"전화", "전화", 95}});
    connect(cbgContact_, &QTableView::doubleClicked, this, [this] { contactPicked(); });

    dtInputDate_ = new QDateEdit(this);
    floating(dtInputDate_, "dtInputDate");
    dtInputDate_->setCalendarPopup(true);
    dtInputDate_->setDisplayFormat("yyyy-MM-dd");
    dtInputDate_->setFixedSize(110, 22);
    connect(dtInputDate_->calendarWidget(), &QCalendarWidget::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { datePicked(); }); });

    pmHalbu_ = new QMenu(this);
    pmHalbu_->setObjectName("pmHalbu");
    mnuNabbuOK_ = pmHalbu_->addAction("납부되었음");
    mnuNabbuOK_->setObjectName("mnuNabbuOK");
    mnuNabbuNo_ = pmHalbu_->addAction("납부되지 않았음");
    mnuNabbuNo_->setObjectName("mnuNabbuNo");
    for (QAction* a : {mnuNabbuOK_, mnuNabbuNo_})
        a->setCheckable(true);
    mnuNabbuNo_->setChecked(true);
    auto choose = [this](QAction* chosen) {
        QAction* other = chosen == mnuNabbuOK_ ? mnuNabbuNo_ : mnuNabbuOK_;
        other->setChecked(!chosen->isChecked());
        const QModelIndex cur = ui_->sgHalbu->currentIndex();
        if (!cur.isValid())
            return;
        entry_.setPaidMark(halbuModel_->gridRow(cur.row()), mnuNabbuOK_->isChecked());
        halbuModel_->refresh();
        ui_->sgHalbu->setCurrentIndex(cur);
    };
    connect(mnuNabbuOK_, &QAction::triggered, this, [this, choose] { choose(mnuNabbuOK_); });
    connect(mnuNabbuNo_, &QAction::triggered, this, [this, choose] { choose(mnuNabbuNo_); });
}

void TfrmRNCustom::connectHandlers() {
    Ui::TfrmRNCustom& u = *ui_;
    for (QObject* o : std::initializer_list<QObject*>{u.txtRegCFNum, u.txtRegCLNum, u.txtRegCName, u.txtRegFZumin,
                                                      u.txtRegLZumin, u.txtRegAdd1, u.txtRegAdd2, u.txtRegAdd3,
                                                      u.sgUserNY, u.sgHalbu, cbAgent, cbJepum, u.btnAddAgent,
                                                      u.btnDelAgent, u.btnAddJepum, u.btnDelJepum, u.txtFSNum,
                                                      u.txtFLNum, u.txtTSNum, u.txtTLNum})
        o->installEventFilter(this);
    // Focus colour of the plain customer fields.
    for (QLineEdit* e : u.pnlRegCustom->findChildren<QLineEdit*>())
        e->installEventFilter(this);
    for (QComboBox* c : u.pnlRegCustom->findChildren<QComboBox*>())
        c->installEventFilter(this);
    cbAgent->lineEdit()->installEventFilter(this);
    cbJepum->lineEdit()->installEventFilter(this);

    connect(u.txtRegCFNum, &QLineEdit::textChanged, this, [this] { txtRegCFNumChange(); });
    connect(u.txtRegCLNum, &QLineEdit::textChanged, this, [this] { txtRegCLNumChange(); });
    connect(u.sbCCode, &TSpinButton::downClick, this, [this] { sbStep(false, 1); });
    connect(u.sbCCode, &TSpinButton::upClick, this, [this] { sbStep(false, -1); });
    connect(u.sbCName, &TSpinButton::downClick, this, [this] { sbStep(true, 1); });
    connect(u.sbCName, &TSpinButton::upClick, this, [this] { sbStep(true, -1); });
    connect(u.btnNew, &QPushButton::clicked, this, [this] { ActNewExecute(); });
    connect(u.btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(u.btnIncom, &QPushButton::clicked, this, [this] { ActIncomExecute(); });
    connect(u.btnSaveHalbu, &QPushButton::clicked, this, [this] { ActSaveIncomExecute(); });
    // Save, modify, delete, the call panel, the history tab, the side tabs.
    connectWriteHandlers();
    connect(u.cbOffice, &QComboBox::currentIndexChanged, this, [this] {
        QString code = GetDelimitedField(ui_->cbOffice->currentText(), '|', 15).trimmed();
        if (code.isEmpty())
            code = "0002";
        ui_->lbRegOffice->setText(code);
        CustomerOfficeCode = code;
    });
    connect(u.btnAddAgent, &QPushButton::clicked, this, [this] { btnAddAgentClick(); });
    connect(u.btnDelAgent, &QPushButton::clicked, this, [this] { btnDelAgentClick(); });
    connect(u.btnAddJepum, &QPushButton::clicked, this, [this] { btnAddJepumClick(); });
    connect(u.btnDelJepum, &QPushButton::clicked, this, [this] { btnDelJepumClick(); });
    connect(cbAgent->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        setSheetCell({3, 1});
        PickTarget = 19;
        openAgentList(0, t);
    });
    connect(cbJepum->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        setSheetCell({3, 4});
        PickTarget = 22;
        openProductList(t, false);
    });
    connect(u.sgUserNY, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (PickListActive)
            return;
        for (QWidget* w : std::initializer_list<QWidget*>{ui_->btnAddAgent, ui_->btnDelAgent, ui_->btnAddJepum,
                                                          ui_->btnDelJepum})
            w->setVisible(false);
        hideSheetLists();
        PickTarget = i.column() * 6 + i.row();
    });
    connect(u.sgHalbu, &QTableView::doubleClicked, this, [this] { halbuConfirm(); });
    connect(u.sgHalbu, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { halbuPaidMenu(p); });
}

void TfrmRNCustom::FormCreate() {
    Ui::TfrmRNCustom& u = *ui_;
    lbOfficeCode->setText(ctx_.officeCode);
    entry_.ContractBefore = {QString(), "0", "0", "0", "0", "0"};
    paintBackground(u.pnNabbu, PaidColor());
    CourierRowRemoved = false;
    u.dtLast->setDate(Today());
    u.dtStart->setDate(QDate(Today().year(), Today().month(), 1));
    applyRights();
    u.dtCallDate->setDate(Today());
    u.dtCallTime->setTime(Now().time());
    u.dtCallPromise->setDate(Today());
    // The call panel labels the customer states with a list of its own.
    u.cbUserState->addItems({"0: 정상", "1: 보류 (발송가능)", "2: 보류", "3: 반품대기", "4: 연락불통",
                             "5: 장기미납설정", "6: 독촉대기", "7: 특수처리", "8: 회송처리"});
    ClearForm();
    paintBackground(u.Panel2, kNumberBarColor);
    jepum_ = headedGrid({"코드", "품  명", "금 액", "제조회사", "일시불"});
    jepumModel_->refresh();
    for (int i = 0; i < 5; ++i)
        sgJepum_->setColumnWidth(i, QList<int>{40, 115, 60, 100, 60}[i]);
    fitColumns(sgJepum_, {2, 4}, "00,000,000");
    LoadOfficeList();
    SelectOffice(lbOfficeCode->text());
    SetHangulInput(this, true);
    hth_ = headedGrid({"No", "고객번호", "고객명", "주소", "직장명", "휴대폰", "참고", "등기번호", "우송지", "섭외코드",
                       "우편번호", "전화지역번호", "전화번호"});
    hthModel_->refresh();
    modify_ = headedGrid({"No", "수정일자", "시간", "상담자", "고객번호", "고객명", "접수일", "총금액", "계약금", "개월",
                          "월정액", "잔액"},
                         3);
    for (int c = 6; c < 12; ++c)
        modify_.setCell(1, c, QStringList{"접수일2", "총금액2", "계약금2", "개월2", "월정액2", "잔액2"}[c - 6]);
    modifyModel_->refresh();
    const int modifyPage = u.pcBuga->indexOf(u.tsModify);
    u.pcBuga->setTabVisible(modifyPage, ctx_.grade != 3);
    u.tsModify->setEnabled(ctx_.grade != 3);
    setSheetCell({1, 0});
}

void TfrmRNCustom::applyRights() {
    Ui::TfrmRNCustom& u = *ui_;
    u.btnNew->setEnabled(gradeIn({1, 2, 3, 4}));
    u.btnSave->setEnabled(gradeIn({1, 2, 3, 4}));
    setSheetEnabled(gradeIn({1, 2, 3, 4}));
    u.btnModify->setEnabled(true);
    u.btnDel->setEnabled(gradeIn({1, 2, 4}));
    u.btnIncom->setEnabled(gradeIn({1, 2}));
    u.btnSaveHalbu->setEnabled(gradeIn({1, 2}));
    halbuModel_->setEditable(gradeIn({1, 2}));
}

void TfrmRNCustom::setSheetEnabled(bool on) {
    Ui::TfrmRNCustom& u = *ui_;
    // The sheet stays readable: a user without the right sees it read-only.
    sheetModel_->setEditable(on);
    for (QWidget* w : std::initializer_list<QWidget*>{u.btnAddAgent, u.btnDelAgent, u.btnAddJepum, u.btnDelJepum,
                                                      cbAgent, cbJepum})
        w->setEnabled(on);
}

void TfrmRNCustom::prepareNewCustomer() {
    if (!gradeIn({1, 2, 3, 4}))
        return;
    ui_->btnSave->setEnabled(true);
    setSheetEnabled(true);
}

void TfrmRNCustom::showExisting() {
    ui_->btnSave->setEnabled(false);
    ui_->btnModify->setEnabled(true);
    ui_->btnDel->setEnabled(gradeIn({1, 2, 4}));
    setSheetEnabled(gradeIn({1, 2, 3, 4}));
}

void TfrmRNCustom::showFreeNumber() {
    ui_->btnSave->setEnabled(gradeIn({1, 2, 4}));
    ui_->btnModify->setEnabled(false);
    ui_->btnDel->setEnabled(false);
}

// ===================================================================== own companies

void TfrmRNCustom::LoadOfficeList() {
    ui_->cbOffice->clear();
    if (!ctx_.db)
        return;
    try {
        Query q(*ctx_.db);
        q.sql("select * from 자사").open();
        static const int positions[] = {0, 1, 3, 2, 4, 5, 11, 12, 13, 7, 14, 15, 16, 17, 18, 10};
        QStringList lines;
        for (q.first(); !q.eof(); q.next()) {
            QStringList fields;
            for (int p : positions)
                fields << (p < q.columnCount() ? q.text(p) : QString());
            lines.prepend(fields.join(" | "));
        }
        ui_->cbOffice->addItems(lines);
        if (!lines.isEmpty())
            ui_->cbOffice->setCurrentIndex(0);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

bool TfrmRNCustom::SelectOffice(const QString& officeCode) {
    for (int i = 0; i < ui_->cbOffice->count(); ++i)
        if (GetDelimitedField(ui_->cbOffice->itemText(i), '|', 15).trimmed() == officeCode) {
            ui_->cbOffice->setCurrentIndex(i);
            return true;
        }
    return false;
}

// ===================================================================== clearing

void TfrmRNCustom::ClearForm() {
    Ui::TfrmRNCustom& u = *ui_;
    CourierCustomerNo.clear();
    const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
    CustomerRecord blank;
    blank.sheet = TextGrid(10, 6);
    const QString prefix = u.txtRegCFNum->text(), sequence = u.txtRegCLNum->text();
    applyRecord(blank);
    u.txtRegCFNum->setText(prefix);
    u.txtRegCLNum->setText(sequence);
    sheet_.clear();
    dtInputDate_->setDate(Today());
    SetHangulMode(this);
    refreshGrids();
}

void TfrmRNCustom::ClearCustomerFields() {
    Ui::TfrmRNCustom& u = *ui_;
    const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
    const QString prefix = u.txtRegCFNum->text(), sequence = u.txtRegCLNum->text(), courier = CourierCustomerNo;
    const QDate picker = dtInputDate_->date();
    // A contract typed for the new customer stays; one of a loaded customer
    // never carries over to another number.
    const bool keepContract = loadedNumber_.isEmpty();
    const TextGrid cells = sheet_.grid();
    const QString returned = sheet_.txtBI;
    CustomerRecord blank;
    applyRecord(blank);
    if (keepContract) {
        sheet_.grid() = cells;
        sheet_.txtBI = returned;
        for (SheetCell c : {sheet::SellerName, sheet::SellerCode, sheet::CanvasserName, sheet::CanvasserCode})
            sheet_.setText(c, QString());
    } else {
        sheet_.clear();
    }
    u.txtRegCFNum->setText(prefix);
    u.txtRegCLNum->setText(sequence);
    CourierCustomerNo = courier;
    dtInputDate_->setDate(picker);
    refreshGrids();
}

// Everything a customer shows, from a record: a blank record empties the form.
void TfrmRNCustom::applyRecord(const CustomerRecord& r) {
    Ui::TfrmRNCustom& u = *ui_;
    {
        const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
        u.txtRegCFNum->setText(r.number.left(3));
        u.txtRegCLNum->setText(r.number.mid(3, 4));
    }
    u.txtRegCName->setText(r.name);
    u.txtRegFZumin->setText(r.residentFront);
    u.txtRegLZumin->setText(r.residentBack);
    QLineEdit* add[] = {u.txtRegAdd1, u.txtRegAdd2, u.txtRegAdd3};
    QLineEdit* zip[] = {u.txtRegZip1, u.txtRegZip2, u.txtRegZip3};
    QLineEdit* ddd[] = {u.txtRegDDD1, u.txtRegDDD2, u.txtRegDDD3};
    QLineEdit* tel[] = {u.txtRegTel1, u.txtRegTel2, u.txtRegTel3};
    for (int i = 0; i < 3; ++i) {
        add[i]->setText(r.address[i]);
        zip[i]->setText(r.zipcode[i]);
        ddd[i]->setText(r.areaCode[i]);
        tel[i]->setText(r.phone[i]);
    }
    u.txtRegCP->setText(r.mobile);
    u.txtRegCP2->setText(r.mobile2);
    u.txtRegHozu->setText(r.head);
    u.txtRegComp->setText(r.workplace);
    u.txtUsong->setText(r.mailTo);
    u.txtRegNabbuNum->setText(r.payerNumber);
    u.txtRegBalsongNo->setText(r.registeredMail);
    u.cbRegCState->setCurrentIndex(r.state);
    u.cbUserState->setCurrentIndex(r.state);
    u.cbDoWork->setCurrentIndex(r.work);
    u.cbCredit->setChecked(r.credit);
    u.cbDC->setChecked(r.noDiscountSlip);
    u.cbNew->setChecked(r.holdMailings);
    u.cbRule->setChecked(r.legal);
    u.txtRef->setPlainText(r.note);
    u.txtFee->setText(FormatAmount(r.fee));
    u.txtBI->setText(r.returnedAmount);

    // Contract sheet: captions of a new sheet, the record's values.
    sheet_.clear();
    for (int row = 0; row < 6; ++row)
        for (int col : {1, 3, 4, 6, 8, 9})
            sheet_.grid().setCell(row, col, r.sheet.cell(row, col));
    sheet_.txtBI = r.returnedAmount;
    schedule_ = r.schedule;
    schedule_.setHeader(sched::EntryHeader());
    entry_.ContractBefore = {r.contractBefore.receiptDate, r.contractBefore.total, r.contractBefore.downPayment,
                             r.contractBefore.months,      r.contractBefore.monthly, r.contractBefore.balance};
    entry_.feeTotal = r.fee;
    rowVersion_ = r.number.isEmpty() ? std::nullopt : std::optional<qint64>(r.rowVersion);
    loadedNumber_ = r.number;

    cbAgent->clear();
    u.cbAgentCode->clear();
    for (const ExtraItem& s : r.extraSellers) {
        cbAgent->addItem(s.name);
        u.cbAgentCode->addItem(s.code);
    }
    cbJepum->clear();
    u.cbJepumCode->clear();
    for (const ExtraItem& p : r.extraProducts) {
        cbJepum->addItem(p.name);
        u.cbJepumCode->addItem(p.code);
    }
    cbAgent->setCurrentIndex(cbAgent->count() ? 0 : -1);
    cbJepum->setCurrentIndex(cbJepum->count() ? 0 : -1);

    sangse_ = headedGrid({"", "작업일자", "작 업 상 황 판"}, qMax(2, int(r.status.size()) + 1));
    for (int i = 0; i < r.status.size(); ++i)
        sangse_.setRow(i + 1, {QString::number(i + 1), r.status[i].date, r.status[i].text});
    calls_ = headedGrid({"", "통화일자", "통화시간", "전화 통화 내용 및 약속 일자", "상담자", "약속일자"},
                        qMax(2, int(r.calls.size()) + 1));
    for (int i = 0; i < r.calls.size(); ++i) {
        const CallRow& c = r.calls[i];
        calls_.setRow(i + 1, {QString::number(i + 1), c.date, c.time, c.content, c.consultant, c.promise});
    }
    presents_ = headedGrid({"No", "발송일", "품목", "수량", "비     고"}, qMax(2, int(r.presents.size()) + 1));
    for (int i = 0; i < r.presents.size(); ++i) {
        const PresentRow& p = r.presents[i];
        presents_.setRow(i + 1, {QString::number(i + 1), p.date, p.item, p.quantity, p.note});
    }
}

void TfrmRNCustom::refreshGrids() {
    for (TextGridModel* m : {sheetModel_, halbuModel_, sangseModel_, callsModel_, presentsModel_})
        m->refresh();
    ui_->txtFee->setText(FormatAmount(entry_.feeTotal));
}

void TfrmRNCustom::ActNewExecute() {
    ClearForm();
    loadedNumber_.clear();
    prepareNewCustomer();
    ui_->txtRegCLNum->clear();
    if (ui_->txtRegCFNum->text().size() == 3) {
        SkipNumberChange = false;
        txtRegCFNumChange();
        (ui_->txtRegCLNum->text().isEmpty() ? ui_->txtRegCFNum : ui_->txtRegCName)->setFocus();
    } else {
        ui_->txtRegCFNum->setFocus();
    }
}

// ===================================================================== numbers

QString TfrmRNCustom::number() const { return ui_->txtRegCFNum->text() + ui_->txtRegCLNum->text(); }

std::optional<qint64> TfrmRNCustom::versionForWrite() const {
    if (!rowVersion_)
        return std::nullopt;
    if (StoredCustomerNumber(number()) != loadedNumber_)
        return -1;
    return rowVersion_;
}

void TfrmRNCustom::txtRegCFNumChange() {
    if (SkipNumberChange || !ctx_.db)
        return;
    const QString prefix = ui_->txtRegCFNum->text();
    const QModelIndex courier = ui_->sgHTH->currentIndex();
    if (courier.isValid()) {
        const QString n = hth_.cell(hthModel_->gridRow(courier.row()), 1);
        if (!n.isEmpty() && n.left(3) == prefix && n.mid(4, 4) == ui_->txtRegCLNum->text())
            return;
    }
    if (prefix.size() != 3)
        return;
    ClearCustomerFields();
    loadedNumber_.clear();
    prepareNewCustomer();
    try {
        const NumberProposal p = CustomerNumbers(*ctx_.db).propose(prefix);
        if (p.prefixFull) {
            // Once, and no existing number is put into the sequence field.
            ZRSys->Dlg->MsgBox("고객번호 앞 3자리의 숫자를 다른 것으로 바꾸십시오", "고객번호 초과",
                               QMessageBox::NoIcon, QMessageBox::Ok);
            ui_->txtRegCLNum->clear();
            ui_->txtRegCFNum->setFocus();
            ui_->txtRegCFNum->selectAll();
            return;
        }
        ui_->txtRegCLNum->setText(p.sequence);
        ui_->txtRegCLNum->setFocus();
        ui_->txtRegCLNum->selectAll();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

void TfrmRNCustom::txtRegCLNumChange() {
    if (SkipNumberChange) {
        SkipNumberChange = false;
        return;
    }
    if (ui_->txtRegCFNum->text().size() == 3 && ui_->txtRegCLNum->text().size() == 4 && ctx_.db) {
        cbAgent->clear();
        cbJepum->clear();
        ui_->cbAgentCode->clear();
        ui_->cbJepumCode->clear();
        dtInputDate_->setDate(Today());
        try {
            const auto found = CustomerNumbers(*ctx_.db).find(number());
            if (found) {
                showExisting();
                if (found->total != 0) {
                    ui_->btnInputIncom->setChecked(true);
                    if (ui_->btnIncom->isEnabled()) {
                        LoadCustomer(TypedOrPickList);
                        ActIncomExecute();
                    }
                } else {
                    if (!ui_->btnInputNew->isChecked()) {
                        ui_->btnInputNew->setChecked(true);
                        ui_->pcBuga->setCurrentWidget(ui_->tsHTH);
                    }
                    LoadCustomer(TypedOrPickList);
                    ui_->txtRegCName->setFocus();
                }
            } else {
                showFreeNumber();
                if (ui_->btnSave->isEnabled()) {
                    ui_->txtRegCName->setFocus();
                    ui_->txtRegCName->selectAll();
                }
            }
        } catch (const DbError& e) {
            ZRSys->Dlg->ShowError(e.message());
        }
    }
    SkipNumberChange = true;
}

void TfrmRNCustom::numberSearch() {
    ClearCustomerFields();
    loadedNumber_.clear();
    prepareNewCustomer();
    gogaek_ = headedGrid({"No", "고객번호", "고객명", "주민번호", "세대주", "직장명", "휴대폰", "주소", "사업장코드",
                          "총금액", "DB"});
    const QString prefix = ui_->txtRegCFNum->text().trimmed();
    if (prefix.isEmpty() || !ctx_.db) {
        gogaekModel_->refresh();
        return;
    }
    try {
        const auto rows = CustomerNumbers(*ctx_.db).searchByPrefix(prefix);
        gogaek_.setRowCount(qMax(2, int(rows.size()) + 1));
        for (int i = 0; i < rows.size(); ++i) {
            const NumberSearchRow& r = rows[i];
            gogaek_.setRow(i + 1, {QString::number(i + 1), DisplayCustomerNumber(r.number), r.name,
                                   DisplayResidentNumber(r.resident), r.head, r.workplace, r.mobile, r.address,
                                   r.officeCode, PadAmount10(QString::number(r.total)), "Old"});
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    gogaekModel_->refresh();
    const QList<int> widths = {23, 55, 80, 90, 70, 120, 95, 130, 0, 50, 0};
    for (int i = 0; i < widths.size(); ++i) {
        sgGogaek_->setColumnHidden(i, widths[i] == 0);
        if (widths[i])
            sgGogaek_->setColumnWidth(i, widths[i]);
    }
    fitColumns(sgGogaek_, {1}, "000-0000");
    fitColumns(sgGogaek_, {3}, "000000-0000000");
    const QPoint at = ui_->pnlRegCustom->mapTo(this, QPoint(1, ui_->Panel2->height()));
    sgGogaek_->setGeometry(at.x(), at.y(), 740, 200);
    sgGogaek_->show();
    sgGogaek_->raise();
    sgGogaek_->setFocus();
    sgGogaek_->setCurrentIndex(gogaekModel_->index(0, 1));
    PickListActive = false;
}

void TfrmRNCustom::openCustomerPickList(bool byName) {
    cbgZip_->hide();
    if (!ctx_.db)
        return;
    try {
        CustomerNumbers numbers(*ctx_.db);
        const auto rows = byName ? numbers.pickByName(ui_->txtRegCName->text())
                                 : numbers.pickByNumber(ui_->txtRegCFNum->text());
        QVector<QVector<QVariant>> data;
        for (const CustomerPickRow& r : rows)
            data.append({DisplayCustomerNumber(r.number), r.name, r.resident, r.head, r.workplace, r.mobile,
                         r.address, r.officeCode});
        qryGogaeg_->setRows(data);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    cbgGogaeg_->applyFieldWidths();
    const QPoint at = ui_->pnlRegCustom->mapTo(this, QPoint(1, ui_->Panel2->height()));
    cbgGogaeg_->setGeometry(at.x(), at.y(), 690, 200);
    cbgGogaeg_->show();
    cbgGogaeg_->raise();
    cbgGogaeg_->setFocus();
    if (qryGogaeg_->rowCount())
        cbgGogaeg_->setCurrentIndex(qryGogaeg_->index(0, 1));
}

void TfrmRNCustom::pickCustomer() {
    cbgZip_->hide();
    LoadCustomer(TypedOrPickList);
    cbgGogaeg_->hide();
    ui_->sbCName->show();
    ui_->sbCCode->show();
    ui_->txtRegCFNum->setFocus();
}

void TfrmRNCustom::searchListPick(bool hide) {
    LoadCustomer(SearchList);
    if (hide)
        sgGogaek_->hide();
}

// ===================================================================== loading

void TfrmRNCustom::LoadCustomer(int source) {
    if (!ctx_.db)
        return;
    lbOfficeCode->setText(ctx_.officeCode);
    CustomerOfficeCode = ctx_.officeCode;
    SkipNumberChange = true;
    FromOldData = false;
    QString no;
    bool typed = false;
    try {
        switch (source) {
        case TypedOrPickList: {
            const QModelIndex cur = cbgGogaeg_->currentIndex();
            if (cbgGogaeg_->isVisible() && cur.isValid()) {
                no = qryGogaeg_->text(cur.row(), "고객번호");
                CustomerOfficeCode = qryGogaeg_->text(cur.row(), "사업장코드").trimmed();
                SelectOffice(CustomerOfficeCode);
                if (CustomerOfficeCode.isEmpty())
                    CustomerOfficeCode = "0001";
            } else {
                no = number();
                typed = true;
            }
            break;
        }
        case FrameByNumber:
        case FrameByName: {
            CustomerCursor* cursor = source == FrameByNumber ? ctx_.qryCode : ctx_.qryName;
            if (!cursor || cursor->isEmpty() || cursor->eof())
                return;
            no = cursor->text("고객번호");
            CustomerOfficeCode = cursor->text("사업장코드").trimmed();
            SelectOffice(CustomerOfficeCode);
            break;
        }
        case SearchList: {
            const QModelIndex cur = sgGogaek_->currentIndex();
            if (!cur.isValid())
                return;
            const int row = gogaekModel_->gridRow(cur.row());
            no = gogaek_.cell(row, 1);
            if (no.isEmpty())
                return;
            CustomerOfficeCode = gogaek_.cell(row, 8).trimmed();
            if (CustomerOfficeCode.isEmpty())
                CustomerOfficeCode = "0001";
            SelectOffice(CustomerOfficeCode);
            FromOldData = gogaek_.cell(row, 10) == "Old";
            break;
        }
        default:
            return;
        }
        if (typed) {
            if (!CustomerNumbers(*ctx_.db).find(no)) {
                showFreeNumber();
                loadedNumber_.clear();
                ClearForm();
                ui_->txtRegCName->setFocus();
                return;
            }
            FromOldData = true;
        }
        const auto record = LoadCustomerRecord(*ctx_.db, no);
        if (!record) {
            showFreeNumber();
            loadedNumber_.clear();
            ClearForm();
            ui_->txtRegCName->setFocus();
            return;
        }
        showExisting();
        CustomerOfficeCode = record->officeCode;
        // Without an own-company line of the customer's workplace the
        // registered workplace is still the customer's, so that a schedule
        // saved from here keeps it.
        if (!SelectOffice(CustomerOfficeCode) && !CustomerOfficeCode.isEmpty())
            ui_->lbRegOffice->setText(CustomerOfficeCode);
        CustomerOfficeCode = record->officeCode;
        applyRecord(*record);
        refreshGrids();
        ComputeOverdue();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    SkipNumberChange = false;
}

void TfrmRNCustom::ShowCustomer(const QString& shownNumber) {
    ui_->txtRegCFNum->setText(shownNumber.left(3));
    ui_->txtRegCLNum->setText(shownNumber.mid(4, 4));
    LoadCustomer(TypedOrPickList);
}

void TfrmRNCustom::ComputeOverdue() {
    showMessage(entry_.ComputeOverdue());
    sheetModel_->refresh();
    refreshGrids();
}

void TfrmRNCustom::sbStep(bool byName, int direction) {
    CustomerCursor* cursor = byName ? ctx_.qryName : ctx_.qryCode;
    if (!cursor)
        return;
    const auto stepped = StepCustomerCursor(*cursor, number(), direction);
    if (!stepped)
        return;
    CustomerOfficeCode = stepped->officeCode;
    LoadCustomer(byName ? FrameByName : FrameByNumber);
}

void TfrmRNCustom::RefreshSharedCursors() {
    if (ctx_.db && ctx_.qryCode && ctx_.qryName)
        RefreshCustomerCursors(*ctx_.db, *ctx_.qryCode, *ctx_.qryName, loadedNumber_);
}

// ===================================================================== messages

void TfrmRNCustom::showMessage(const LedgerResult& r) {
    if (r.message.isEmpty())
        return;
    const QMessageBox::Icon icon = r.ok() ? QMessageBox::Information : QMessageBox::Warning;
    ZRSys->Dlg->MsgBox(r.message.text, r.message.caption, icon, QMessageBox::Ok);
}

LedgerAsker TfrmRNCustom::asker() {
    return [](const LedgerQuestion& q) {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (q.withCancel)
            buttons |= QMessageBox::Cancel;
        switch (ZRSys->Dlg->ConfirmMsg(q.text, q.caption, buttons)) {
        case QMessageBox::Yes:
            return LedgerAnswer::Yes;
        case QMessageBox::No:
            return LedgerAnswer::No;
        default:
            return LedgerAnswer::Cancel;
        }
    };
}

// ===================================================================== resident number, addresses

bool TfrmRNCustom::residentKey(QLineEdit* field, QKeyEvent* k, bool released) {
    Ui::TfrmRNCustom& u = *ui_;
    const bool front = field == u.txtRegFZumin;
    if (!released) {
        if (!IsEnterKey(k))
            return false;
        if (front) {
            if (u.txtRegFZumin->text().trimmed().isEmpty() || BirthDatePartAccepted(u.txtRegFZumin->text()))
                u.txtRegLZumin->setFocus();
            else
                u.txtRegFZumin->selectAll();
        } else {
            if (u.txtRegLZumin->text().trimmed().isEmpty() ||
                CheckResidentNumber(u.txtRegFZumin->text() + u.txtRegLZumin->text())) {
                u.txtRegAdd1->setFocus();
            } else {
                u.txtRegFZumin->setFocus();
                u.txtRegFZumin->selectAll();
            }
            SetHangulMode(this);
        }
        return true;
    }
    // Moving on by itself reacts to typed characters only, not to Enter or
    // to the focus arriving with a key.
    if (k->text().isEmpty() || IsEnterKey(k) || k->isAutoRepeat())
        return false;
    if (front && u.txtRegFZumin->text().size() == 6) {
        u.txtRegLZumin->setFocus();
    } else if (!front && u.txtRegLZumin->text().size() == 7) {
        if (CheckResidentNumber(u.txtRegFZumin->text() + u.txtRegLZumin->text())) {
            u.txtRegAdd1->setFocus();
        } else {
            ZRSys->Dlg->MsgBox("주민등록번호가 잘못되었습니다.", "확인", QMessageBox::Warning, QMessageBox::Ok);
            u.txtRegFZumin->setFocus();
            u.txtRegFZumin->selectAll();
        }
    }
    return false;
}

void TfrmRNCustom::addressEnter(int line) {
    Ui::TfrmRNCustom& u = *ui_;
    QLineEdit* add[] = {u.txtRegAdd1, u.txtRegAdd2, u.txtRegAdd3};
    QLineEdit* zip[] = {u.txtRegZip1, u.txtRegZip2, u.txtRegZip3};
    QLineEdit* tel[] = {u.txtRegTel1, u.txtRegTel2, u.txtRegTel3};
    AddressLine = 0;
    QLineEdit* field = add[line - 1];
    if (field->text().isEmpty())
        return;
    AddressLine = line;
    switch (DecideAddressEnter(field->text(), zip[line - 1]->text())) {
    case AddressEnter::Nothing:
        return;
    case AddressEnter::GoToPhone:
        tel[line - 1]->setFocus();
        return;
    case AddressEnter::Search:
        break;
    }
    if (!ctx_.db)
        return;
    QVector<PostRow> rows;
    try {
        rows = SearchPostalCodes(*ctx_.db, field->text());
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (rows.isEmpty()) {
        qryZip_->clear();
        tel[line - 1]->setFocus();
        return;
    }
    QVector<QVector<QVariant>> data;
    for (const PostRow& r : rows)
        data.append({r.zipcode, r.sido, r.gugun, r.dongri, r.bunji, r.ddd});
    qryZip_->setRows(data);
    cbgZip_->applyFieldWidths();
    const QPoint panel = u.pnlRegCustom->mapTo(this, QPoint(0, 0));
    const QPoint f = field->mapTo(this, QPoint(0, field->height() + 3));
    cbgZip_->setGeometry(panel.x() + 1, f.y(), 630, 148);
    cbgZip_->show();
    cbgZip_->raise();
    cbgZip_->setFocus();
    cbgZip_->setCurrentIndex(qryZip_->index(0, 1));
}

void TfrmRNCustom::zipPicked() {
    Ui::TfrmRNCustom& u = *ui_;
    const QModelIndex cur = cbgZip_->currentIndex();
    if (AddressLine >= 1 && AddressLine <= 3 && cur.isValid()) {
        QLineEdit* add[] = {u.txtRegAdd1, u.txtRegAdd2, u.txtRegAdd3};
        QLineEdit* zip[] = {u.txtRegZip1, u.txtRegZip2, u.txtRegZip3};
        QLineEdit* ddd[] = {u.txtRegDDD1, u.txtRegDDD2, u.txtRegDDD3};
        const int r = cur.row(), n = AddressLine - 1;
        zip[n]->setText(qryZip_->text(r, "우편번호"));
        PostRow row{qryZip_->text(r, "우편번호"), qryZip_->text(r, "시도"), qryZip_->text(r, "구군"),
                    qryZip_->text(r, "동"),       qryZip_->text(r, "번지"), qryZip_->text(r, "ddd")};
        add[n]->setText(row.address());
        ddd[n]->setText(row.ddd);
        add[n]->setFocus();
        add[n]->setCursorPosition(add[n]->text().size());
    }
    cbgZip_->hide();
    qryZip_->clear();
    AddressLine = 0;
}

// ===================================================================== contract sheet

SheetCell TfrmRNCustom::sheetCell() const {
    const QModelIndex i = ui_->sgUserNY->currentIndex();
    return i.isValid() ? SheetCell{i.column(), i.row()} : SheetCell{1, 0};
}

void TfrmRNCustom::setSheetCell(SheetCell c) {
    ui_->sgUserNY->setCurrentIndex(sheetModel_->index(c.row, c.column));
}

void TfrmRNCustom::sheetEnter() {
    if (!sheetModel_->isEditable())
        return;
    const SheetCell c = sheetCell();
    PickListActive = false;
    PickTarget = c.column * 6 + c.row;
    applySheetStep(sheet_.enter(c, schedule_, asker()));
}

void TfrmRNCustom::applySheetStep(const SheetStep& step) {
    showMessage(step.result);
    const SheetCell at = sheetCell();
    refreshGrids();
    setSheetCell(at);
    QTableView* v = ui_->sgUserNY;
    const QRect cell = v->visualRect(sheetModel_->index(at.row, at.column));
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
        openDatePicker(v, cell, step.pickerDate.isValid() ? step.pickerDate : Today());
        break;
    case N::OpenSellerList:
    case N::OpenCollectorList:
        PickTarget = step.next == N::OpenSellerList ? 18 : 9;
        openAgentList(step.next == N::OpenSellerList ? 1 : 2, QString());
        PickListActive = true;
        cbgAgent_->setFocus();
        break;
    case N::OpenCanvasserList: {
        const QString t = sheet_.text(sheet::CanvasserName).trimmed();
        openCanvasserList(t, t.isEmpty());
        PickListActive = true;
        cbgContact_->setFocus();
        break;
    }
    case N::OpenProductSearch:
        PickTarget = 21;
        openProductList(sheet_.text(sheet::ProductName).trimmed(), true);
        PickListActive = true;
        sgJepum_->setFocus();
        break;
    case N::FocusSaveOrModify:
        // The re-spread leaves the cursor on 월정액 before handing over.
        if (!(step.cell == SheetCell{}))
            setSheetCell(step.cell);
        if (ui_->btnInputNew->isChecked() && ui_->btnModify->isEnabled())
            ui_->btnModify->setFocus();
        else if (ui_->btnSave->isEnabled())
            ui_->btnSave->setFocus();
        else if (ui_->btnModify->isEnabled())
            ui_->btnModify->setFocus();
        break;
    case N::FocusModify:
        ui_->btnModify->setFocus();
        break;
    }
}

void TfrmRNCustom::sheetTyped(int row, int column, const QString& text) {
    if (PickListActive || cbgAgent_->hasFocus() || cbgContact_->hasFocus() || sgJepum_->hasFocus())
        return;
    if (column == 3 && row == 0) {
        PickTarget = 18;
        openAgentList(0, text);
    } else if (column == 3 && row == 2) {
        openCanvasserList(text, false);
    } else if (column == 3 && row == 3) {
        PickTarget = 21;
        openProductList(text, true);
    }
}

void TfrmRNCustom::placeList(QWidget* list, int width, int height, bool product) {
    QTableView* v = ui_->sgUserNY;
    const SheetCell c = sheetCell();
    const QPoint origin = v->mapTo(this, QPoint(0, 0));
    const int rowHeight = v->verticalHeader()->defaultSectionSize();
    int left = origin.x() + v->columnWidth(0) + v->columnWidth(1) + v->columnWidth(2) + (product ? 5 : 4);
    if (c.column == 1 && list == cbgAgent_)
        left = origin.x() + v->columnWidth(0) + 4;
    const int top = origin.y() + rowHeight * (c.row + 1) + (product ? 5 : 3);
    list->setGeometry(left, top, width, height);
    list->show();
    list->raise();
}

void TfrmRNCustom::openAgentList(int mode, const QString& text) {
    if (!ctx_.db)
        return;
    try {
        PickLists lists(*ctx_.db);
        const QVector<PickRow> rows = mode == 0 ? lists.agentsByName(text.trimmed()) : lists.agentsByCode(mode == 1);
        QVector<QVector<QVariant>> data;
        for (const PickRow& r : rows)
            data.append({r.code, r.name, r.phone});
        qryAgent_->setRows(data);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    cbgAgent_->applyFieldWidths();
    if (PickTarget == 2) {
        QTableView* g = ui_->sgHalbu;
        const QRect r = g->visualRect(g->currentIndex());
        const QPoint p = g->viewport()->mapTo(this, QPoint(r.left(), r.bottom() + 2));
        cbgAgent_->setGeometry(p.x(), p.y(), 269, 161);
        cbgAgent_->show();
        cbgAgent_->raise();
    } else {
        placeList(cbgAgent_, 269, 161, false);
    }
    if (qryAgent_->rowCount())
        cbgAgent_->setCurrentIndex(qryAgent_->index(0, 1));
}

void TfrmRNCustom::openCanvasserList(const QString& text, bool ofOffice) {
    if (!ctx_.db)
        return;
    try {
        PickLists lists(*ctx_.db);
        const QVector<PickRow> rows =
            ofOffice ? lists.canvassersOfOffice(lbOfficeCode->text()) : lists.canvassersByName(text);
        QVector<QVector<QVariant>> data;
        for (const PickRow& r : rows)
            data.append({r.code, r.name, r.phone});
        qryContact_->setRows(data);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    cbgContact_->applyFieldWidths();
    placeList(cbgContact_, 269, 161, false);
    if (qryContact_->rowCount())
        cbgContact_->setCurrentIndex(qryContact_->index(0, 1));
}

void TfrmRNCustom::openProductList(const QString& text, bool padded) {
    if (!ctx_.db)
        return;
    try {
        products_ = PickLists(*ctx_.db).productsByName(text);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    jepum_.setRowCount(qMax(2, int(products_.size()) + 1));
    for (int r = 1; r < jepum_.rowCount(); ++r)
        jepum_.setRow(r, QStringList(5, QString()));
    for (int i = 0; i < products_.size(); ++i) {
        const ProductRow& p = products_[i];
        const QString a = QString::number(p.price), l = QString::number(p.lumpSum);
        jepum_.setRow(i + 1, {p.code, p.name, padded ? PadAmount10(a) : FormatAmount(a), p.maker,
                              padded ? PadAmount10(l) : FormatAmount(l)});
    }
    jepumModel_->refresh();
    // 406 wide, or wider when the columns had to grow for the font.
    const int need = sgJepum_->horizontalHeader()->length() + 2 * sgJepum_->frameWidth() +
                     sgJepum_->verticalScrollBar()->sizeHint().width();
    placeList(sgJepum_, qMax(406, need), 161, true);
    sgJepum_->setCurrentIndex(jepumModel_->index(0, 1));
}

void TfrmRNCustom::agentPicked() {
    const QModelIndex cur = cbgAgent_->currentIndex();
    if (cur.isValid()) {
        const QString code = qryAgent_->text(cur.row(), "코드"), name = qryAgent_->text(cur.row(), "담당명");
        switch (PickTarget) {
        case 18:
            sheet_.setText(sheet::SellerName, name);
            sheet_.setText(sheet::SellerCode, code);
            setSheetCell({3, 1});
            ui_->btnAddAgent->show();
            ui_->btnDelAgent->show();
            ui_->btnAddAgent->setFocus();
            break;
        case 19:
            cbAgent->addItem(name);
            ui_->cbAgentCode->addItem(code);
            cbAgent->setCurrentIndex(cbAgent->count() - 1);
            cbAgent->setFocus();
            cbAgent->lineEdit()->selectAll();
            break;
        case 9:
            sheet_.setText(sheet::CollectorName, name);
            sheet_.setText(sheet::CollectorCode, code);
            setSheetCell({3, 0});
            ui_->sgUserNY->setFocus();
            break;
        case 2: {
            const QModelIndex g = ui_->sgHalbu->currentIndex();
            if (g.isValid())
                applyEntryStep(entry_.collectorPicked(halbuModel_->gridRow(g.row()), code, name));
            break;
        }
        default:
            break;
        }
        sheetModel_->refresh();
    }
    cbgAgent_->hide();
    PickListActive = false;
}

void TfrmRNCustom::agentListEscape() {
    cbgAgent_->hide();
    PickListActive = false;
    if (PickTarget == 2) {
        ui_->sgHalbu->setFocus();
        return;
    }
    if (PickTarget == 18)
        setSheetCell({3, 1});
    else if (PickTarget == 21)
        setSheetCell({6, 0});
    ui_->sgUserNY->setFocus();
}

void TfrmRNCustom::contactPicked() {
    const QModelIndex cur = cbgContact_->currentIndex();
    if (cur.isValid()) {
        sheet_.setText(sheet::CanvasserName, qryContact_->text(cur.row(), "섭외자"));
        sheet_.setText(sheet::CanvasserCode, qryContact_->text(cur.row(), "코드"));
        sheetModel_->refresh();
    }
    cbgContact_->hide();
    qryContact_->clear();
    setSheetCell({3, 3});
    ui_->sgUserNY->setFocus();
    PickListActive = false;
}

void TfrmRNCustom::productPicked() {
    const QModelIndex cur = sgJepum_->currentIndex();
    if (cur.isValid() && cur.row() < products_.size()) {
        const ProductRow& p = products_[cur.row()];
        if (PickTarget == 21) {
            sheet_.setText(sheet::ProductName, p.name);
            sheet_.setText(sheet::ProductCode, p.code);
            sheet_.setText(sheet::Total, FormatAmount(p.price));
            sheet_.setText(sheet::LumpSum, FormatAmount(p.lumpSum));
            setSheetCell({3, 4});
            ui_->btnAddJepum->show();
            ui_->btnDelJepum->show();
            ui_->btnAddJepum->setFocus();
        } else if (PickTarget == 22) {
            for (SheetCell c : {sheet::Total, sheet::LumpSum})
                if (sheet_.text(c).trimmed().isEmpty())
                    sheet_.setText(c, "0");
            cbJepum->addItem(p.name);
            ui_->cbJepumCode->addItem(p.code);
            cbJepum->setCurrentIndex(cbJepum->count() - 1);
            qint64 total = 0, lump = 0;
            if (TryAmountValue(sheet_.text(sheet::Total), &total) && TryAmountValue(sheet_.text(sheet::LumpSum), &lump)) {
                sheet_.setText(sheet::Total, FormatAmount(total + p.price));
                sheet_.setText(sheet::LumpSum, FormatAmount(lump + p.lumpSum));
            } else {
                ZRSys->Dlg->Warning("총금액이나 일시불금이 금액이 아닙니다.", "알림");
            }
            cbJepum->setFocus();
            cbJepum->lineEdit()->selectAll();
        }
        sheetModel_->refresh();
    }
    sgJepum_->hide();
    PickListActive = false;
}

void TfrmRNCustom::openDatePicker(QWidget* over, const QRect& cellRect, const QDate& date) {
    const QPoint p = over == ui_->sgHalbu || over == ui_->sgUserNY
                         ? static_cast<QAbstractScrollArea*>(over)->viewport()->mapTo(this, cellRect.topLeft())
                         : over->mapTo(this, cellRect.topLeft());
    dtInputDate_->setDate(date);
    // Over the cell it fills, as a cell editor would stand (below it, it
    // would cover the next line's cell and hide which line it serves).
    dtInputDate_->move(p.x(), p.y() + (cellRect.height() - dtInputDate_->height()) / 2);
    dtInputDate_->show();
    dtInputDate_->raise();
    dtInputDate_->setFocus();
}

void TfrmRNCustom::datePicked() {
    if (!dtInputDate_->isVisible())
        return;
    const QDate d = dtInputDate_->date();
    dtInputDate_->hide();
    if (PickTarget == 2) {
        const QModelIndex g = ui_->sgHalbu->currentIndex();
        if (g.isValid())
            applyEntryStep(entry_.datePicked(halbuModel_->gridRow(g.row()), g.column(), d));
        ui_->sgHalbu->setFocus();
        return;
    }
    const SheetCell target{PickTarget / 6, PickTarget % 6};
    setSheetCell(target);
    ui_->sgUserNY->setFocus();
    applySheetStep(sheet_.datePicked(target, d, schedule_));
}

void TfrmRNCustom::hideSheetLists() {
    for (QWidget* w : std::initializer_list<QWidget*>{dtInputDate_, sgJepum_, cbgAgent_, cbgContact_})
        w->hide();
}

void TfrmRNCustom::btnAddAgentClick() {
    setSheetCell({3, 1});
    PickTarget = 19;
    cbAgent->setFocus();
    SetHangulMode(this);
}

void TfrmRNCustom::btnDelAgentClick() {
    setSheetCell({3, 1});
    const int i = cbAgent->currentIndex();
    if (i < 0)
        return;
    cbAgent->removeItem(i);
    if (i < ui_->cbAgentCode->count())
        ui_->cbAgentCode->removeItem(i);
    if (cbAgent->count())
        cbAgent->setCurrentIndex(0);
    else
        cbAgent->setEditText(QString());
}

void TfrmRNCustom::btnAddJepumClick() {
    setSheetCell({3, 4});
    PickTarget = 22;
    cbJepum->setFocus();
    SetHangulMode(this);
}

void TfrmRNCustom::btnDelJepumClick() {
    setSheetCell({3, 4});
    const int i = cbJepum->currentIndex();
    if (cbJepum->count() == 0 || i < 0)
        return;
    QString code;
    if (i < ui_->cbJepumCode->count()) {
        code = ui_->cbJepumCode->itemText(i);
        ui_->cbJepumCode->removeItem(i);
    }
    cbJepum->removeItem(i);
    if (cbJepum->count())
        cbJepum->setCurrentIndex(0);
    else
        cbJepum->setEditText(QString());
    if (code.isEmpty() || !ctx_.db)
        return;
    try {
        const auto prices = ContractSheet::ReadProductPrices(*ctx_.db, code);
        if (!prices)
            return;
        applySheetStep(sheet_.removeProductAmounts(prices->first, prices->second, schedule_, asker()));
        setSheetCell({3, 4});
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

// ===================================================================== schedule grid

void TfrmRNCustom::ActIncomExecute() { applyEntryStep(entry_.start()); }

void TfrmRNCustom::halbuConfirm() {
    if (!halbuModel_->isEditable() || !ctx_.db)
        return;
    const QModelIndex cur = ui_->sgHalbu->currentIndex();
    if (!cur.isValid())
        return;
    PickTarget = 2;
    applyEntryStep(entry_.confirm(halbuModel_->gridRow(cur.row()), cur.column(), *ctx_.db));
}

void TfrmRNCustom::applyEntryStep(const EntryStep& step) {
    showMessage(step.result);
    QTableView* g = ui_->sgHalbu;
    const QModelIndex before = g->currentIndex();
    refreshGrids();
    if (before.isValid())
        g->setCurrentIndex(halbuModel_->index(qMin(before.row(), halbuModel_->rowCount() - 1), before.column()));
    using N = EntryStep::Next;
    switch (step.next) {
    case N::Stay:
        break;
    case N::GoTo: {
        // A load has just refilled the grid: lay it out before scrolling,
        // or the line (the first unpaid one, far down a long schedule)
        // stays out of sight.
        g->doItemsLayout();
        const QModelIndex c = halbuModel_->cellIndex(step.row, step.column);
        g->setCurrentIndex(c);
        g->scrollTo(c);
        g->setFocus();
        break;
    }
    case N::MoveRight: {
        const QModelIndex c = g->currentIndex();
        int col = c.column() + 1;
        while (col < halbuModel_->columnCount() && g->isColumnHidden(col))
            ++col;
        if (c.isValid() && col < halbuModel_->columnCount())
            g->setCurrentIndex(halbuModel_->index(c.row(), col));
        break;
    }
    case N::OpenDatePicker: {
        const QModelIndex c = halbuModel_->cellIndex(step.row, step.column);
        g->setCurrentIndex(c);
        openDatePicker(g, g->visualRect(c), step.pickerDate.isValid() ? step.pickerDate : Today());
        break;
    }
    case N::OpenAgentList:
        g->setCurrentIndex(halbuModel_->cellIndex(step.row, step.column));
        PickTarget = 2;
        openAgentList(2, QString());
        cbgAgent_->setFocus();
        break;
    case N::FocusSaveButton:
        ui_->btnSaveHalbu->setFocus();
        break;
    }
    if (step.enableIncom)
        ui_->btnIncom->setEnabled(gradeIn({1, 2}));
}

void TfrmRNCustom::ActSaveIncomExecute() {
    if (!ctx_.db || !gradeIn({1, 2}))
        return;
    CollectionEntry::SaveInput in;
    in.firstNumber = ui_->txtRegCFNum->text();
    in.lastNumber = ui_->txtRegCLNum->text();
    in.customerName = ui_->txtRegCName->text();
    in.regOffice = ui_->lbRegOffice->text();
    in.officeCode = lbOfficeCode->text();
    in.customerOfficeCode = CustomerOfficeCode;
    in.seenVersion = versionForWrite();
    CollectionEntry::SaveOutput out;
    const LedgerResult r = entry_.save(*ctx_.db, in, &out);
    halbuModel_->refresh();
    if (!r.ok()) {
        showMessage(r);
        if (r.message.text == "고객번호를 입력하십시오")
            ui_->txtRegCFNum->setFocus();
        return;
    }
    showMessage(r);
    ui_->lbRegOffice->setText(out.regOffice);
    CustomerOfficeCode = out.customerOfficeCode;
    rowVersion_ = out.rowVersion;
    ui_->txtRegCFNum->setFocus();
    ui_->txtRegCFNum->selectAll();
}

void TfrmRNCustom::halbuPaidMenu(const QPoint& pos) {
    const QModelIndex cur = ui_->sgHalbu->indexAt(pos);
    if (!cur.isValid())
        return;
    ui_->sgHalbu->setCurrentIndex(cur);
    const bool paid = sched::IsTrue(schedule_.cell(halbuModel_->gridRow(cur.row()), sched::PaidMark));
    mnuNabbuOK_->setChecked(paid);
    mnuNabbuNo_->setChecked(!paid);
    if (halbuModel_->isEditable())
        pmHalbu_->popup(ui_->sgHalbu->viewport()->mapToGlobal(pos));
}

// ===================================================================== keys and focus

bool TfrmRNCustom::eventFilter(QObject* watched, QEvent* event) {
    if (writeEventFilter(watched, event))
        return true;
    Ui::TfrmRNCustom& u = *ui_;
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        const bool in = type == QEvent::FocusIn;
        if (watched == u.sgUserNY) {
            paintBackground(u.sgUserNY, in ? kFocusColor : palette().color(QPalette::Base));
            if (in) {
                SetHangulMode(this);
            } else if (!closing_ && !editorOpen(u.sgUserNY) &&
                       sheetModel_->isEditable()) {
                // Leaving the sheet on 반입일 applies the full return.
                const SheetStep s = sheet_.leave(sheetCell(), schedule_);
                if (s.scheduleChanged || !s.result.message.isEmpty()) {
                    showMessage(s.result);
                    refreshGrids();
                }
            }
        } else if (watched == u.sgHalbu) {
            paintBackground(u.sgHalbu, in ? kFocusColor : palette().color(QPalette::Base));
        } else if (watched == cbAgent || watched == cbJepum) {
            auto* c = static_cast<QComboBox*>(watched);
            paintBackground(c, in ? kFocusColor : kMoneyGreen);
            if (in) {
                const bool agent = c == cbAgent;
                (agent ? u.btnAddAgent : u.btnAddJepum)->show();
                (agent ? u.btnDelAgent : u.btnDelJepum)->show();
            }
        } else if (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched)) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->parentWidget() && w->parentWidget()->inherits("QComboBox"))
                return false;
            paintBackground(w, in ? kFocusColor : palette().color(QPalette::Base));
        }
        if ((watched == u.btnAddAgent || watched == u.btnAddJepum))
            u.lbInfo->setVisible(in);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool press = type == QEvent::KeyPress;
    const int key = k->key();

    if (watched == u.txtRegFZumin || watched == u.txtRegLZumin)
        return residentKey(static_cast<QLineEdit*>(watched), k, !press);
    if (!press) {
        if (watched == cbgAgent_ && key == Qt::Key_Up && cbgAgent_->currentIndex().row() <= 0) {
            PickListActive = false;
            cbgAgent_->hide();
            if (PickTarget == 18) {
                setSheetCell({3, 0});
                u.sgUserNY->setFocus();
            } else if (PickTarget == 19) {
                setSheetCell({3, 1});
                cbAgent->setFocus();
            } else if (PickTarget == 2) {
                u.sgHalbu->setFocus();
            } else {
                setSheetCell({PickTarget / 6, PickTarget % 6});
                u.sgUserNY->setFocus();
            }
        } else if (watched == cbgContact_ && key == Qt::Key_Up && cbgContact_->currentIndex().row() <= 0) {
            PickListActive = false;
            cbgContact_->hide();
            setSheetCell({3, 2});
            u.sgUserNY->setFocus();
        } else if (watched == sgJepum_ && key == Qt::Key_Up && sgJepum_->currentIndex().row() <= 0) {
            PickListActive = false;
            sgJepum_->hide();
            if (PickTarget == 22) {
                setSheetCell({3, 4});
                cbJepum->setFocus();
            } else {
                setSheetCell(PickTarget == 21 ? SheetCell{3, 3} : SheetCell{PickTarget / 6, PickTarget % 6});
                u.sgUserNY->setFocus();
            }
        }
        return false;
    }
    const bool enter = IsEnterKey(k), esc = key == Qt::Key_Escape;

    if (watched == u.txtRegCFNum) {
        if (enter) {
            numberSearch();
            return true;
        }
        if (esc) {
            sgGogaek_->hide();
            return true;
        }
        if (key == Qt::Key_F1) {
            openCustomerPickList(false);
            return true;
        }
        PickListActive = false;
        return false;
    }
    if (watched == u.txtRegCLNum) {
        if (enter || esc)
            PickListActive = false;
        if (enter) {
            LoadCustomer(TypedOrPickList);
            u.txtRegCName->setFocus();
            return true;
        }
        if (esc) {
            sgGogaek_->hide();
            return true;
        }
        return false;
    }
    if (watched == u.txtRegCName) {
        if (enter) {
            if (u.btnInputNew->isChecked() || u.btnSave->isEnabled())
                u.txtRegFZumin->setFocus();
            else
                openCustomerPickList(true);
            return true;
        }
        if (key == Qt::Key_F1) {
            openCustomerPickList(true);
            return true;
        }
        return false;
    }
    for (int line = 1; line <= 3; ++line)
        if (watched == (line == 1 ? u.txtRegAdd1 : line == 2 ? u.txtRegAdd2 : u.txtRegAdd3) && enter) {
            addressEnter(line);
            return true;
        }
    if (watched == cbgZip_) {
        if (enter) {
            zipPicked();
            return true;
        }
        if (esc) {
            cbgZip_->hide();
            return true;
        }
        return false;
    }
    if (watched == cbgGogaeg_) {
        if (enter) {
            pickCustomer();
            return true;
        }
        if (esc) {
            cbgGogaeg_->hide();
            u.txtRegCLNum->setFocus();
            return true;
        }
        return false;
    }
    if (watched == sgGogaek_) {
        PickListActive = false;
        if (enter) {
            searchListPick(true);
            return true;
        }
        if (esc) {
            sgGogaek_->hide();
            u.txtRegCLNum->setFocus();
            return true;
        }
        if (key == Qt::Key_Up && sgGogaek_->currentIndex().row() <= 0) {
            sgGogaek_->hide();
            u.txtRegCLNum->clear();
            u.txtRegCLNum->setFocus();
            return true;
        }
        return false;
    }
    if (watched == cbgAgent_) {
        if (enter) {
            agentPicked();
            return true;
        }
        if (esc) {
            agentListEscape();
            return true;
        }
        return false;
    }
    if (watched == cbgContact_) {
        if (enter) {
            contactPicked();
            return true;
        }
        if (esc) {
            cbgContact_->hide();
            PickListActive = false;
            (PickTarget == 2 ? static_cast<QWidget*>(u.sgHalbu) : u.sgUserNY)->setFocus();
            return true;
        }
        return false;
    }
    if (watched == sgJepum_) {
        PickListActive = false;
        if (enter) {
            productPicked();
            return true;
        }
        if (esc) {
            sgJepum_->hide();
            u.sgUserNY->setFocus();
            return true;
        }
        return false;
    }
    if (watched == dtInputDate_) {
        if (enter) {
            datePicked();
            dtInputDate_->setDate(Today());
            return true;
        }
        if (esc) {
            dtInputDate_->hide();
            (PickTarget == 2 ? static_cast<QWidget*>(u.sgHalbu) : u.sgUserNY)->setFocus();
            return true;
        }
        return false;
    }
    if (watched == u.sgUserNY) {
        const SheetCell c = sheetCell();
        if (enter) {
            sheetEnter();
            return true;
        }
        if (esc) {
            hideSheetLists();
            return true;
        }
        if (key == Qt::Key_F1) {
            PickTarget = c.column * 6 + c.row;
            if (c == sheet::CanvasserName) {
                openCanvasserList(QString(), true);
            } else if (c == sheet::SellerName || c == sheet::CollectorName) {
                PickTarget = c == sheet::SellerName ? 18 : 9;
                openAgentList(c == sheet::SellerName ? 1 : 2, QString());
            } else if (c.column == 1 && c.row != 3) {
                const QDate d = TextDate(sheet_.text(c));
                openDatePicker(u.sgUserNY, u.sgUserNY->visualRect(sheetModel_->index(c.row, c.column)),
                               d.isValid() ? d : Today());
            } else if (c == sheet::PartialReturnDate) {
                openDatePicker(u.sgUserNY, u.sgUserNY->visualRect(sheetModel_->index(c.row, c.column)), Today());
            }
            return true;
        }
        if (!sheetModel_->isEditable())
            return false;
        if (key == Qt::Key_Down) {
            struct Into {
                SheetCell cell;
                QWidget* list;
                int target;
            };
            for (const Into& i : {Into{sheet::SellerName, cbgAgent_, 18}, Into{sheet::CanvasserName, cbgContact_, 20},
                                  Into{sheet::ProductName, sgJepum_, 21}})
                if (c == i.cell && i.list->isVisible()) {
                    PickListActive = true;
                    PickTarget = i.target;
                    i.list->setFocus();
                    return true;
                }
        }
        SheetStep s;
        if (key == Qt::Key_Down)
            s = sheet_.keyDown(c, schedule_);
        else if (key == Qt::Key_Up)
            s = sheet_.keyUp(c, schedule_);
        else if (key == Qt::Key_Right)
            s = sheet_.keyRight(c, schedule_);
        else
            return false;
        if (s.next == SheetStep::Next::Stay && s.result.message.isEmpty()) {
            refreshGrids();
            setSheetCell(c);
            return false;   // the grid moves its cursor
        }
        if (s.next == SheetStep::Next::OpenDatePicker)
            PickTarget = c.column * 6 + c.row;
        applySheetStep(s);
        return true;
    }
    if (watched == u.sgHalbu) {
        if (enter || key == Qt::Key_F1) {
            halbuConfirm();
            return true;
        }
        if (key == Qt::Key_F4) {
            ActSaveIncomExecute();
            return true;
        }
        if (esc) {
            dtInputDate_->hide();
            cbgAgent_->hide();
            return true;
        }
        const QModelIndex cur = u.sgHalbu->currentIndex();
        if (key == Qt::Key_Right && cur.isValid() && cur.column() == sched::Paid && halbuModel_->isEditable() &&
            schedule_.cell(halbuModel_->gridRow(cur.row()), sched::Paid).trimmed() == "0") {
            entry_.clearPaymentMarks(halbuModel_->gridRow(cur.row()));
            refreshGrids();
            u.sgHalbu->setCurrentIndex(cur);
        }
        return false;
    }
    if (watched == cbAgent || watched == cbJepum) {
        const bool agent = watched == cbAgent;
        if (enter) {
            if (agent) {
                setSheetCell({3, 1});
                PickTarget = 19;
                openAgentList(0, cbAgent->currentText());
                cbgAgent_->setFocus();
            } else {
                setSheetCell({3, 4});
                PickTarget = 22;
                openProductList(cbJepum->currentText(), false);
                sgJepum_->setFocus();
            }
            return true;
        }
        if (esc) {
            setSheetCell(agent ? SheetCell{3, 2} : SheetCell{6, 0});
            u.sgUserNY->setFocus();
            return true;
        }
        if (key == Qt::Key_Down) {
            const SheetCell c = sheetCell();
            if (agent && c == SheetCell{3, 1} && cbgAgent_->isVisible()) {
                PickListActive = true;
                PickTarget = 19;
                cbgAgent_->setFocus();
            } else if (agent && c == sheet::CanvasserName && cbgContact_->isVisible()) {
                PickListActive = true;
                PickTarget = 20;
                cbgContact_->setFocus();
            } else if (c == sheet::ProductName && sgJepum_->isVisible()) {
                PickListActive = true;
                PickTarget = 21;
                sgJepum_->setFocus();
            } else if (!agent && c == SheetCell{3, 4} && sgJepum_->isVisible()) {
                PickListActive = true;
                PickTarget = 22;
                sgJepum_->setFocus();
            }
            return true;   // the combo's selection never changes by Down
        }
        return false;
    }
    if ((watched == u.btnAddAgent || watched == u.btnDelAgent || watched == u.btnAddJepum ||
         watched == u.btnDelJepum) &&
        esc) {
        const bool agent = watched == u.btnAddAgent || watched == u.btnDelAgent;
        PickListActive = false;
        (agent ? u.btnAddAgent : u.btnAddJepum)->hide();
        (agent ? u.btnDelAgent : u.btnDelJepum)->hide();
        setSheetCell(agent ? SheetCell{3, 2} : SheetCell{6, 0});
        u.sgUserNY->setFocus();
        return true;
    }
    if ((watched == u.txtFSNum || watched == u.txtFLNum || watched == u.txtTSNum || watched == u.txtTLNum) && enter &&
        u.pcBuga->currentWidget() == u.tsModify) {
        u.cmdSearch->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRNCustom::closeEvent(QCloseEvent* event) {
    closing_ = true;
    hideSheetLists();
    for (QWidget* w : std::initializer_list<QWidget*>{sgGogaek_, cbgGogaeg_, cbgZip_})
        w->hide();
    if (ctx_.closing)
        ctx_.closing(this);
    event->accept();
}

void TfrmRNCustom::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The side tabs return to "부가 정보" with the collection mode pressed.
    ui_->pcBuga->setCurrentWidget(ui_->tsSangse);
    ui_->btnInputIncom->setChecked(true);
}
