// The deposit tab ("입금용지") of the inquiry screen as a panel of its own:
// bank deposit slips into the chosen own company's account, for the shown
// customer or the active list.
#pragma once

#include "documents/own_company.h"
#include "documents/slip_run.h"
#include "documents/ui/slip_tab_parts.h"

#include <QWidget>

#include <memory>

class DbConnection;

namespace Ui {
class DepositSlipTab;
}

class DepositSlipTab : public QWidget {
    Q_OBJECT

public:
    explicit DepositSlipTab(DbConnection& db, QWidget* parent = nullptr);
    ~DepositSlipTab() override;
    Ui::DepositSlipTab* ui() const { return ui_.get(); }

    void setShownCustomer(const QString& number);
    void setPrintOffsets(const PrintOffsets& offsets);
    void setActiveListProvider(std::function<ActiveCustomerList()> provider);
    // Fills cbZasa from 자사 (the host may call it again after a change).
    void loadCompanies();
    void setOutputFactory(PrintOutputFactory factory) { outputFactory_ = std::move(factory); }

    void btnPostPrintClick(const ActiveCustomerList& list);

signals:
    // The run has printed; the host brings its notice tab to the front.
    void printed();

private:
    std::unique_ptr<Ui::DepositSlipTab> ui_;
    LumpSumControls lumpSum_;
    DbConnection& db_;
    QString shown_;
    PrintOffsets offsets_;
    std::function<ActiveCustomerList()> activeList_;
    PrintOutputFactory outputFactory_;
    QVector<OwnCompany> companies_;
};
