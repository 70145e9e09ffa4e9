#include "documents/ui/deposit_tab.h"

#include "core/db.h"
#include "core/helpers.h"
#include "documents/deposit_slips.h"
#include "print/print_output.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DepositSlipTab::DepositSlipTab(DbConnection& db, QWidget* parent)
    : QWidget(parent), db_(db), outputFactory_(PreviewOutputFactory()) {
    setObjectName("tsPost");
    auto* v = new QVBoxLayout(this);
    btnPostPrint = new QPushButton(QStringLiteral("인 쇄"), this);
    btnPostPrint->setObjectName("btnPostPrint");
    cbOnlySelPrint = new QCheckBox(QStringLiteral("선택된 고객만 인쇄하기"), this);
    cbOnlySelPrint->setObjectName("cbOnlySelPrint");
    cbOnlySelPrint->setChecked(true);
    cbZasa = new QComboBox(this);
    cbZasa->setObjectName("cbZasa");
    v->addWidget(btnPostPrint);
    v->addWidget(cbOnlySelPrint);
    v->addWidget(new QLabel(QStringLiteral("자사 설정"), this));
    v->addWidget(cbZasa);
    v->addWidget(lumpSum.build(this, {"dtPost", "gbIncom", "rbStatic", "rbHalin", "rbOnce", "txtMoney", "seRatio"}));
    v->addStretch();
    connect(btnPostPrint, &QPushButton::clicked, this,
            [this] { btnPostPrintClick(activeList_ ? activeList_() : ActiveCustomerList()); });
}

void DepositSlipTab::setShownCustomer(const QString& number) { shown_ = number.trimmed(); }
void DepositSlipTab::setPrintOffsets(const PrintOffsets& offsets) { offsets_ = offsets; }
void DepositSlipTab::setActiveListProvider(std::function<ActiveCustomerList()> provider) {
    activeList_ = std::move(provider);
}

void DepositSlipTab::loadCompanies() {
    try {
        companies_ = LoadOwnCompanies(db_);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        companies_.clear();
    }
    cbZasa->clear();
    for (const OwnCompany& c : companies_)
        cbZasa->addItem(c.accountLine());
}

void DepositSlipTab::btnPostPrintClick(const ActiveCustomerList& list) {
    const int index = cbZasa->currentIndex();
    if (index < 0 || index >= companies_.size()) {
        ZRSys->Dlg->Warning(QStringLiteral("자사 설정에서 입금받을 회사를 고르십시오."));
        return;
    }
    SlipRunRequest request;
    request.shownCustomerOnly = cbOnlySelPrint->isChecked();
    request.customers = RunCustomers(request.shownCustomerOnly, shown_, list);
    request.lumpSum = lumpSum.choice();
    request.offsets = offsets_;
    request.today = Today();
    DepositRun run;
    QString message;
    try {
        if (!PrepareDepositRun(db_, request, {companies_[index].name, companies_[index].account}, &run, &message)) {
            ZRSys->Dlg->Warning(message);
            return;
        }
        auto output = outputFactory_(this);
        if (!FinishSlipRun(db_, *output, run.document, run.log, &message)) {
            if (!message.isEmpty())
                ZRSys->Dlg->ShowError(message);
            return;
        }
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    emit printed();
}
