/*
 * Prints deposit slips for the shown customer or the host's active list, payable to the company
 * account picked in the combo box. The host supplies the customer, offsets and list provider, and
 * calls loadCompanies to fill the combo. A print click then builds a request from that state,
 * prepares the run from the database and prints it.
 */
#include "documents/ui/deposit_tab.h"

#include "core/db.h"
#include "core/helpers.h"
#include "documents/deposit_slips.h"
#include "ui_deposit_tab.h"
#include "print/print_output.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

DepositSlipTab::DepositSlipTab(DbConnection& db, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::DepositSlipTab>()), db_(db), outputFactory_(PreviewOutputFactory()) {
    ui_->setupUi(this);
    setObjectName("tsPost");
    lumpSum_ = {ui_->dtPost, ui_->gbIncom, ui_->rbStatic, ui_->rbHalin, ui_->rbOnce, ui_->txtMoney, ui_->seRatio};
    lumpSum_.prepare();
    // The provider is called at each click, so the run uses the list as it is then; with no
    // provider set it gets an empty list.
    connect(ui_->btnPostPrint, &QPushButton::clicked, this,
            [this] { btnPostPrintClick(activeList_ ? activeList_() : ActiveCustomerList()); });
}

DepositSlipTab::~DepositSlipTab() = default;

void DepositSlipTab::setShownCustomer(const QString& number) { shown_ = number.trimmed(); }
void DepositSlipTab::setPrintOffsets(const PrintOffsets& offsets) { offsets_ = offsets; }
void DepositSlipTab::setActiveListProvider(std::function<ActiveCustomerList()> provider) {
    activeList_ = std::move(provider);
}

// Row i of cbZasa must stay companies_[i], since printing looks the account up by index. A failed
// load empties both, so a later print stops at the warning.
void DepositSlipTab::loadCompanies() {
    try {
        companies_ = LoadOwnCompanies(db_);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        companies_.clear();
    }
    ui_->cbZasa->clear();
    for (const OwnCompany& c : companies_)
        ui_->cbZasa->addItem(c.accountLine());
}

void DepositSlipTab::btnPostPrintClick(const ActiveCustomerList& list) {
    const int index = ui_->cbZasa->currentIndex();
    if (index < 0 || index >= companies_.size()) {
        ZRSys->Dlg->Warning(QStringLiteral("자사 설정에서 입금받을 회사를 고르십시오."));
        return;
    }
    const SlipRunRequest request =
        MakeSlipRunRequest(ui_->cbOnlySelPrint->isChecked(), shown_, list, lumpSum_.choice(), offsets_);
    DepositRun run;
    QString message;
    try {
        if (!PrepareDepositRun(db_, request, {companies_[index].name, companies_[index].account}, &run, &message)) {
            ZRSys->Dlg->Warning(message);
            return;
        }
        // A false result or a DbError returns before printed() is emitted.
        if (!PrintPreparedRun(db_, outputFactory_, this, run.document, run.log))
            return;
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    emit printed();
}
