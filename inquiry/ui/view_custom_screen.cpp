/*
 * Builds the customer inquiry screen and steers every change of the shown customer. A search fills
 * the result grid; opening a row, stepping through a session cursor or picking from the assigned
 * list then runs the same path: settle unsaved bond edits, clear the detail, load the record and
 * pass its number to the document tabs. Those tabs ask back for the active list through a callback
 * and share one pair of print offsets. The constructor's build order matters, because later steps
 * use the panels, offsets and tabs made by earlier ones.
 */
#include "inquiry/ui/view_custom_screen.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "documents/slip_run.h"
#include "documents/ui/bond_tab.h"
#include "documents/ui/deposit_tab.h"
#include "documents/ui/giro_settings_dialog.h"
#include "documents/ui/giro_tab.h"
#include "documents/ui/notice_tab.h"
#include "inquiry/ui/hand_offs.h"
#include "ledger/company_profiles.h"
#include "inquiry/inquiry_customer_model.h"
#include "inquiry/ui/customer_detail.h"
#include "inquiry/ui/list_commands.h"
#include "inquiry/ui/result_grid.h"
#include "inquiry/ui/search_panel.h"
#include "inquiry/ui/work_list_panel.h"
#include "ledger/customer_stepping.h"
#include "ui_view_custom_screen.h"
#include "widgets/check_box_grid.h"
#include "widgets/desk_colours.h"
#include "widgets/key_router.h"
#include "widgets/msgbox.h"
#include "widgets/screen_fit.h"
#include "widgets/spin_button.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The session is copied, but its database is kept as a reference: session.db must not be null and
// must outlive the screen.
TfrmViewCustom::TfrmViewCustom(const DeskSession& session, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmViewCustom>()), context_(session), db_(*session.db),
      keys_(new KeyRouter(this)) {
    ui_->setupUi(this);
    // Closing destroys the object, so the screen has to be created with new, and a pointer to it
    // is dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A colour of 0 counts as not set. The defaults go into the screen's own copy and must be in
    // place before the grid and the work list take their colours below.
    if (!context_.colours.oldOffice)
        context_.colours.oldOffice = QColor(255, 255, 200).rgba();
    if (!context_.colours.newOffice)
        context_.colours.newOffice = QColor(200, 255, 200).rgba();
    UserCode = context_.userCode;
    OfficeCode = context_.officeCode;
    search_ = new SearchPanel(db_, *ui_, this);
    results_ = new ResultGrid(db_, ui_->cdbgSearchName, this);
    // The search panel and the grid work on the same connection, so a fill still running is
    // finished before the panel reads.
    search_->setBeforeRead([this] { results_->finishFill(); });
    results_->setColours({DeskColour(context_.colours.oldOffice), DeskColour(context_.colours.newOffice)});
    customer_ = new InquiryCustomerModel(db_, this);
    detail_ = new CustomerDetail(db_, *customer_, *ui_, this, context_);
    // FormCreate sets the print offsets that the document tabs take, and sets the spin boxes while
    // nothing listens yet. The handler connected to them later uses all four tabs without a null
    // check, so connectControls has to follow buildDocumentTabs.
    FormCreate();
    buildDocumentTabs();
    connectControls();
    buildLists();
}

void TfrmViewCustom::buildLists() {
    const auto& c = results_->colours();
    workList_ = new WorkListPanel(*ui_, {[] { return DeskSession::shareFolder(); }, context_.chooseShareFolder,
                                         context_.userCode, UserCode, DeskColour(context_.colours.oldOffice),
                                         DeskColour(context_.colours.newOffice), c.extraSeller, c.longTerm},
                                  this);
    // ListCommands takes the work list by reference, so the panel is built first. Until this line
    // lists_ is null, which is why actSearchExecute tests it.
    lists_ = new ListCommands(*ui_, *results_, *workList_, this);
    ConnectHandOffs(*this);
    lists_->setOffsets([this] { return offsets(); });
    connect(workList_, &WorkListPanel::openCustomer, this,
            [this](const QString& number, const QString& office, const QString& seller) {
                // Asked before OfficeCode and CustomerNo change: after a Cancel the fields still
                // belong to the customer on screen.
                if (!mayLeaveCustomer())
                    return;
                ClearCustomerDetail();
                // Provisional: a successful ShowCustomer replaces the office with the one in the
                // loaded record. CustomerNo is set here because ShowCustomer does not set it.
                OfficeCode = office;
                CustomerNo = number;
                ui_->lbSeller->setText(seller);
                ShowCustomer(number);
                ui_->btnUserSave->setEnabled(true);
            });
    // Quiet: a missing share folder brings up neither a message nor the folder chooser while the
    // screen opens.
    workList_->LoadShareDates(true);
}

// Defaulted here and not in the header, where Ui::TfrmViewCustom is only declared; unique_ptr
// needs the complete type to delete it.
TfrmViewCustom::~TfrmViewCustom() = default;

void TfrmViewCustom::FormCreate() {
    auto& u = *ui_;
    u.cmdSearch->setText(QStringLiteral("N자료\n조  회"));
    u.btnReview->setChecked(true);
    // Sets only the palette. The colour shows just where the label also fills its own background,
    // hence the setAutoFillBackground calls below.
    auto legend = [](QLabel* l, const QColor& c) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, c);
        l->setPalette(p);
    };
    legend(u.pnAddAgent, results_->colours().extraSeller);
    legend(u.pnOldCustom, results_->colours().longTerm);
    legend(u.pnNabbu, QColor(186, 183, 241));
    for (QLabel* title : {u.Panel6, u.Panel9, u.Panel10, u.Panel11}) {
        title->setAutoFillBackground(true);
        legend(title, QColor(245, 141, 219));
    }
    u.pnNabbu->setAutoFillBackground(true);
    // Hidden widgets still serve: lbSeller carries the seller of the opened customer, and
    // sgBaedang is shown by the work list panel when its list is chosen. The casts give the braced
    // list one element type.
    for (QWidget* hidden : {static_cast<QWidget*>(u.lbSeller), static_cast<QWidget*>(u.lbContact),
                            static_cast<QWidget*>(u.dtCallDate), static_cast<QWidget*>(u.dtCallTime),
                            static_cast<QWidget*>(u.seSendRow), static_cast<QWidget*>(u.sgBaedang)})
        hidden->hide();
    const QDate today = Today();
    for (QDateEdit* d : {u.dtPresentSend, u.dtCallDate, u.dtCallPromise, u.dtTSale, u.dtViewRegDate2})
        d->setDate(today);
    u.dtCallTime->setDateTime(Now());
    // The first eight characters hold year and month with their separators, so adding "01" gives
    // the first day of the current month. The date ranges thus run from there to today.
    const QDate first = TextDate(TodayText().left(8) + "01");
    for (QDateEdit* d : {u.dtFSale, u.dtViewRegDate1})
        d->setDate(first);
    u.cbSaleDate->setChecked(false);
    u.cbRegDate->setChecked(false);
    u.lstUState->setCurrentIndex(0);
    u.cbWork->setCurrentIndex(0);
    // A database error is reported and the screen still opens. If the collectors fail, the
    // companies are not tried, as both share this block.
    try {
        search_->fillCollectors();
        search_->fillCompanies(SearchCompanyItems(::LoadCompanyProfiles(db_)));
    } catch (const DbError& e) {
        ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
    }
    const PrintOffsets saved = LoadPrintOffsets();
    u.spLeft->setValue(saved.left);
    u.spTop->setValue(saved.top);
    // Copied by hand because the spin boxes have no handler yet; buildDocumentTabs reads these
    // fields through offsets().
    PrintLeft = saved.left;
    PrintTop = saved.top;
    u.btnUserSave->setEnabled(false);
    // The two parts of the root layout share spare room 5 to 4.
    u.layRoot->setStretch(0, 5);
    u.layRoot->setStretch(1, 4);
    u.sgUserNY->verticalHeader()->setDefaultSectionSize(22);
    // Six heights of 22 pixels plus 4 make a fixed 136 pixels.
    u.sgUserNY->setFixedHeight(6 * 22 + 4);
}

// Replaces whatever the tab holds by the page. The tab must already have a layout, since it is
// used unchecked.
void TfrmViewCustom::placeInTab(QWidget* tab, QWidget* page) {
    QLayout* lay = tab->layout();
    while (QLayoutItem* item = lay->takeAt(0)) {
        // takeAt hands the item over to the caller, so it is deleted here. Its widget is a
        // separate object, null for spacers, and goes later from the event loop.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // the document pages are wider than a small desktop leaves them: they scroll
    LetChoiceBoxesShrink(page);
    lay->addWidget(ScrollingPanel(page));
}

void TfrmViewCustom::buildDocumentTabs() {
    auto& u = *ui_;
    notice_ = new NoticeTab(db_);
    bond_ = new BondTab(db_);
    placeInTab(u.tsHalbu, notice_);
    placeInTab(u.tsBond, bond_);
    giro_ = new GiroSlipTab(db_);
    deposit_ = new DepositSlipTab(db_);
    placeInTab(u.tsGiro, giro_);
    // Added after placeInTab, which empties the layout and would have removed the button; it
    // therefore sits below the giro page.
    if (context_.grade == 1) {
        // The giro settings of the installation, for the administrator.
        auto* settings = new QPushButton(QStringLiteral("지로 설정"));
        settings->setObjectName("btnGiroSettings");
        connect(settings, &QPushButton::clicked, this, [this] { ShowGiroSettings(context_.grade, this); });
        u.tsGiro->layout()->addWidget(settings);
    }
    placeInTab(u.tsPost, deposit_);
    // The tabs get a callback and not a list, so each request sees the list that is active at that
    // moment. It uses workList_ and lists_, which exist only after buildLists.
    auto provider = [this] { return activeList(); };
    giro_->setActiveListProvider(provider);
    deposit_->setActiveListProvider(provider);
    notice_->setActiveListProvider(provider);
    bond_->setActiveListProvider(provider);
    // First hand-over of the saved offsets; later changes arrive through the spin box handler.
    giro_->setPrintOffsets(offsets());
    deposit_->setPrintOffsets(offsets());
    notice_->setPrintOffsets(offsets());
    bond_->setPrintOffsets(offsets());
    giro_->setUserCode(UserCode);
    notice_->loadConsultants(context_.userCode);
    bond_->setConsultantPhone(context_.userPhone);
    // Runs once all four tabs exist, so this one call fills each of them.
    LoadCompanyProfiles(3);
    // After a deposit print the notice tab comes to the front.
    connect(deposit_, &DepositSlipTab::printed, this, [&u] { u.pcSangse->setCurrentWidget(u.tsHalbu); });
    // The notice and bond tabs show the same company.
    connect(notice_, &NoticeTab::companyIndexChanged, bond_, &BondTab::setCompanyIndex);
    connect(bond_, &BondTab::companyIndexChanged, notice_, &NoticeTab::setCompanyIndex);
    // The bond tab brought to the front reads the shown customer's record again.
    connect(u.pcSangse, &QTabWidget::currentChanged, this, [bond = QPointer<BondTab>(bond_), &u](int index) {
        if (bond && u.pcSangse->widget(index) == u.tsBond)
            bond->LoadBondData();
    });
}

void TfrmViewCustom::setNoticeTab(QWidget* page) { placeInTab(ui_->tsHalbu, page); }
void TfrmViewCustom::setBondTab(QWidget* page) { placeInTab(ui_->tsBond, page); }

// One read supplies the text lines, whose form depends on mode; the deposit, notice and bond tabs
// load their own company lists. An error stops the sequence: tabs not yet reached keep their old
// companies, and companyLines_ keeps its old lines if the first read failed.
void TfrmViewCustom::LoadCompanyProfiles(int mode) {
    try {
        const auto companies = ::LoadCompanyProfiles(db_);
        companyLines_ = ProfileLines(companies, mode);
        if (giro_)
            giro_->setCompanyLines(companyLines_);
        emit companyLinesChanged(companyLines_);
        if (deposit_)
            deposit_->loadCompanies();
        if (notice_)
            notice_->loadCompanies();
        if (bond_)
            bond_->loadCompanies();
    } catch (const DbError& e) {
        ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
    }
}

// The assigned list is tested first, then the send list; with neither button checked the search
// result is used and kind keeps its default.
ActiveCustomerList TfrmViewCustom::activeList() const {
    ActiveCustomerList list;
    if (ui_->btnBaedang->isChecked()) {
        list.kind = ActiveCustomerList::Kind::Assigned;
        list.numbers = workList_->numbers();
    } else if (ui_->btnBalsong->isChecked()) {
        list.kind = ActiveCustomerList::Kind::Send;
        list.numbers = lists_->sendNumbers();
    } else
        list.numbers = results_->numbers();
    return list;
}

void TfrmViewCustom::connectControls() {
    // The lambdas capture u by reference, which is sound after this function returns: it refers to
    // the object owned by ui_, not to a local.
    auto& u = *ui_;
    connect(u.cmdSearch, &QPushButton::clicked, this, [this] { actSearchExecute(); });
    connect(u.btnExit, &QPushButton::clicked, this, [this] { close(); });
    keys_->onKeyPress({u.cmdSearch}, [this](QWidget*, QKeyEvent* k) {
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        actSearchExecute();
        return true;
    });
    connect(u.cdbgSearchName, &QTableView::doubleClicked, this, [this] { cdbgSearchNameDblClick(); });
    // By the time the key is released the grid has moved its current row, so the row just reached
    // is opened. Returning false leaves the key to the grid.
    keys_->onKeyRelease({u.cdbgSearchName}, [this](QWidget*, QKeyEvent* k) {
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)
            cdbgSearchNameDblClick();
        return false;
    });
    connect(results_, &ResultGrid::failed, this,
            [](const QString& m) { ZRSys->Dlg->ErrorMsg(m, QStringLiteral("Error")); });
    // Up steps to the previous customer, down to the next; the first spin button goes by number,
    // the second by name.
    connect(u.sbCCode, &TSpinButton::upClick, this, [this] { NavigateCustomer(true, -1); });
    connect(u.sbCCode, &TSpinButton::downClick, this, [this] { NavigateCustomer(true, +1); });
    connect(u.sbCName, &TSpinButton::upClick, this, [this] { NavigateCustomer(false, -1); });
    connect(u.sbCName, &TSpinButton::downClick, this, [this] { NavigateCustomer(false, +1); });
    connect(u.btnVisible, &QPushButton::clicked, this, [this] { btnVisibleClick(); });
    connect(detail_, &CustomerDetail::saved, this, [&u] { u.cdbgSearchName->setFocus(); });
    // The deleted customer's bond edits go with it; every tab shows none.
    connect(customer_, &InquiryCustomerModel::customerDeleted, this, [this] {
        // Must come before the clear. ClearCustomerDetail asks about unsaved bond edits, and a
        // Cancel there would keep a deleted customer on screen.
        if (bond_)
            bond_->discardEdits();
        ClearCustomerDetail();
        CustomerNo.clear();
    });
    connect(u.cbAddAgent, qOverload<int>(&QComboBox::activated), this, [&u] {
        u.txtAgent->raise();
        u.txtAgent->setFocus();
    });
    // A new offset reaches all four tabs at once but lasts only for this screen; it is stored for
    // later when btnSavePrintSet is clicked.
    auto offsetsChanged = [this, &u] {
        PrintLeft = u.spLeft->value();
        PrintTop = u.spTop->value();
        giro_->setPrintOffsets(offsets());
        deposit_->setPrintOffsets(offsets());
        notice_->setPrintOffsets(offsets());
        bond_->setPrintOffsets(offsets());
    };
    connect(u.spLeft, qOverload<int>(&QSpinBox::valueChanged), this, offsetsChanged);
    connect(u.spTop, qOverload<int>(&QSpinBox::valueChanged), this, offsetsChanged);
    connect(u.btnSavePrintSet, &QPushButton::clicked, this, [this] {
        if (!SavePrintOffsets(offsets()))
            ZRSys->Dlg->Warning(QStringLiteral("인쇄 위치를 저장하지 못했습니다 (user.dat)."));
    });
    // Popups of the call and gift lists.
    auto* pmCall = new QMenu(this);
    pmCall->setObjectName("pmCall");
    pmCall->addAction(QStringLiteral("삭제"), this, [this] { detail_->deleteCurrentCall(); })->setObjectName("N2");
    u.sgCall->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping
    // from the table itself would be off by the headers.
    connect(u.sgCall, &QWidget::customContextMenuRequested, this,
            [pmCall, &u](const QPoint& p) { pmCall->popup(u.sgCall->viewport()->mapToGlobal(p)); });
    auto* pmPresent = new QMenu(this);
    pmPresent->setObjectName("pmPresent");
    pmPresent->addAction(QStringLiteral("삭제"), this, [this] { detail_->deleteCurrentGift(); })->setObjectName("N1");
    u.dbgPresent->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(u.dbgPresent, &QWidget::customContextMenuRequested, this,
            [pmPresent, &u](const QPoint& p) { pmPresent->popup(u.dbgPresent->viewport()->mapToGlobal(p)); });
}

// A Cancel on the bond question leaves everything as it was. Otherwise the old customer is cleared
// before the query runs, so a failed search ends with no customer shown.
void TfrmViewCustom::actSearchExecute() {
    auto& u = *ui_;
    if (!mayLeaveCustomer())
        return;
    // Disabled during the search so a second click cannot start another; the path below re-enables
    // it after a failed run too.
    u.cmdSearch->setEnabled(false);
    results_->setSearching(true);
    OfficeCode = context_.officeCode;
    u.btnUserSave->setEnabled(false);
    // setChecked does not emit clicked, so the handler that goes with the button is called
    // directly.
    u.btnReview->setChecked(true);
    if (lists_)
        lists_->btnReviewClick();
    ClearCustomerDetail();
    LoadCompanyProfiles(2);
    QString error;
    if (!results_->run(BuildSearch(search_->options()), &error))
        ZRSys->Dlg->ErrorMsg(error, QStringLiteral("Error"));
    results_->setSearching(false);
    u.btnCPrint->setEnabled(results_->model() != nullptr);
    u.cmdSearch->setEnabled(true);
    u.cdbgSearchName->viewport()->update();
    u.cdbgSearchName->setFocus();
}

// May open a question, so callers ask before they touch any field of the shown customer. Without a
// bond tab there is nothing to settle.
bool TfrmViewCustom::mayLeaveCustomer() { return !bond_ || bond_->maySwitchCustomer(); }

// Undoes a move of the current row after the user kept the old customer. If none is shown, or its
// number is not in the result, the current row stays.
void TfrmViewCustom::selectShownRow() {
    const QString shown = detail_->shownNumber();
    auto* grid = ui_->cdbgSearchName;
    for (int row = 0; row < results_->rowCount(); ++row)
        if (!shown.isEmpty() && results_->text(row, "고객번호").trimmed() == shown) {
            // Keeps the current column; with no current cell column() is -1, and qMax makes it 0.
            // Only a double click or a key release opens a customer, so setting the row here does
            // not load one.
            grid->setCurrentIndex(grid->model()->index(row, qMax(0, grid->currentIndex().column())));
            return;
        }
}

// If the user keeps the customer nothing is cleared. Otherwise the detail goes first, then each
// tab gets an empty number, meaning no customer.
void TfrmViewCustom::ClearCustomerDetail() {
    if (!mayLeaveCustomer())
        return;
    detail_->ClearCustomerDetail();
    if (giro_)
        giro_->setShownCustomer(QString());
    if (deposit_)
        deposit_->setShownCustomer(QString());
    if (notice_)
        notice_->setShownCustomer(QString());
    if (bond_)
        bond_->setShownCustomer(QString());
}

void TfrmViewCustom::cdbgSearchNameDblClick() {
    // The result stays in sight while the send list is active; the assigned
    // list opens its customers itself.
    if (ui_->btnBaedang->isChecked() || !results_->hasRows())
        return;
    results_->finishFill();   // the connection is the customer's from here
    const auto row = results_->current();
    if (!row)
        return;
    // The arrow key has already moved the row, so after a refusal the marker goes back to the
    // customer still shown.
    if (!mayLeaveCustomer()) {
        selectShownRow();
        return;
    }
    ClearCustomerDetail();
    OfficeCode = row->office;
    CustomerNo = row->number;
    ui_->lbSeller->setText(row->seller);
    ui_->txtRegCName->setText(row->name);
    ShowCustomer(CustomerNo);
    ui_->btnUserSave->setEnabled(true);
}

// The left side of the test runs first, so unsaved edits are settled before the load replaces the
// record. If the load fails, fields and tabs stay as the caller left them.
void TfrmViewCustom::ShowCustomer(const QString& number) {
    if (!mayLeaveCustomer() || !detail_->LoadCustomer(number))
        return;
    OfficeCode = customer_->officeCode();
    SaleDate = customer_->saleDate();
    SellerCode = customer_->sellerCode();
    // The number is read back from the detail panel, so the tabs get the form it holds and not the
    // raw argument.
    const QString shown = detail_->shownNumber();
    giro_->setShownCustomer(shown);
    deposit_->setShownCustomer(shown);
    notice_->setShownCustomer(shown);
    bond_->setShownCustomer(shown);
    // Runs last, when the fields and all tabs already stand on the new customer.
    if (shownHook_)
        shownHook_(shown);
}

// Steps through one of two session cursors, starting from the shown customer and not from the
// selected grid row. With nobody shown, no cursor, or no customer in that direction, the screen
// stays as it is.
void TfrmViewCustom::NavigateCustomer(bool byNumber, int direction) {
    results_->finishFill();
    const QString shown = detail_->shownNumber();
    CustomerCursor* cursor = byNumber ? context_.qryCode : context_.qryName;
    if (shown.isEmpty() || !cursor || !mayLeaveCustomer())
        return;
    const auto stepped = StepCustomerCursor(*cursor, shown, direction);
    if (!stepped)
        return;
    OfficeCode = stepped->officeCode;
    if (!byNumber)
        CustomerNo = stepped->number;
    ClearCustomerDetail();
    ShowCustomer(stepped->number);
}

void TfrmViewCustom::btnVisibleClick() {
    auto& u = *ui_;
    const bool hide = u.pcSangse->isVisible();
    u.pcSangse->setVisible(!hide);
    // The caption names what the next click does: after hiding it offers to show.
    u.btnVisible->setText(hide ? QStringLiteral("보이기") : QStringLiteral("감추기"));
}

void TfrmViewCustom::closeEvent(QCloseEvent* event) {
    // The session is told while the screen is still whole; WA_DeleteOnClose destroys it after the
    // event is accepted.
    if (context_.closing)
        context_.closing(this);
    event->accept();
}
