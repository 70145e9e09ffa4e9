// The pages of returns and double returns (tsBanpum, tsBanBan), balances
// (tsZan), discounts (tsHalin), income (tsIncom) and the call log (tsCall).
// A double click on a customer row hands the number ("123-4567") to
// customer entry through the opener the window gives.
#pragma once

#include "reports/discounts_income.h"
#include "reports/ui/report_grid_page.h"

using CustomerOpener = std::function<void(const QString& number)>;

// A page whose rows carry a customer number in their "고객번호" field.
class CustomerListPage : public ReportGridPage {
    Q_OBJECT

public:
    CustomerListPage(DbConnection& db, const QString& name, QWidget* parent = nullptr);
    void setCustomerOpener(CustomerOpener opener) { opener_ = std::move(opener); }

protected:
    void activated(int row, int column) override;

private:
    CustomerOpener opener_;
};

class ReturnsPage : public CustomerListPage {
    Q_OBJECT

public:
    // doubleReturns: the 반반입 page.
    ReturnsPage(DbConnection& db, const ReportLists& lists, bool doubleReturns, QWidget* parent = nullptr);

    QDateEdit *dtFrom, *dtTo;
    QComboBox *cbZasa, *cbAgent, *cbContact;
    QLineEdit* numbers[4];

protected:
    ReportTable run() override;

private:
    bool double_;
};

class BalancesPage : public CustomerListPage {
    Q_OBJECT

public:
    BalancesPage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);

    QDateEdit *dtFZan, *dtTZan;
    QComboBox *cbZanZasa, *cbZanAgent;
    QLineEdit* numbers[4];
    QCheckBox* cbHalbuZan;

protected:
    ReportTable run() override;
};

class DiscountsPage : public CustomerListPage {
    Q_OBJECT

public:
    DiscountsPage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);

    QDateEdit *dtFHalin, *dtTHalin;
    QComboBox* cbHalinZasa;

protected:
    ReportTable run() override;
};

class IncomePage : public CustomerListPage {
    Q_OBJECT

public:
    IncomePage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);

    QDateEdit *dtFIncom, *dtTIncom;
    QComboBox *cbIncomZasa, *cbIncom;
    QLineEdit* numbers[4];

protected:
    ReportTable run() override;
};

class CallLogPage : public ReportGridPage {
    Q_OBJECT

public:
    CallLogPage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);

    QDateEdit *dtFCall, *dtTCall, *dtPFDate, *dtPTDate;
    QComboBox *cbCallZasa, *cbConsult;
    QCheckBox* cbPromise;
    QLineEdit* numbers[4];

protected:
    ReportTable run() override;
};
