// The pages of sales by seller (tsAgent), advances (tsAPay) and sales by
// region (tsZone).
#pragma once

#include "reports/advances.h"
#include "reports/region_sales.h"
#include "reports/ui/report_grid_page.h"

class SellerSalesPage : public ReportGridPage {
    Q_OBJECT

public:
    SellerSalesPage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);
    // The printout of the grid through the print output; false when it did not print.
    bool printGrid();

    QComboBox *cbAgentZasa, *cbAgent, *cbPum;
    QCheckBox *cbViewAgent, *cbViewJubsu;
    QDateEdit *dtAgentFDate, *dtAgentTDate, *dtFJubsu, *dtTJubsu;
    QPushButton* BitBtn4;

protected:
    ReportTable run() override;
};

class AdvancesPage : public ReportGridPage {
    Q_OBJECT

public:
    AdvancesPage(DbConnection& db, const ReportLists& lists, const QString& officeCode, QWidget* parent = nullptr);
    // Saves one advance and lists again; false (with the reason shown) when
    // nothing was saved.
    bool save();
    bool printGrid();

    QDateEdit *dtFromAPay, *dtToAPay;
    QComboBox *cbDates, *cbAPayAgent, *cbAmount;
    QLineEdit *txtAPay, *txtAPayNY;
    QPushButton *btnSaveAPay, *btnPrint;

protected:
    ReportTable run() override;

private:
    AdvanceFilter filter() const;
    QString office_;
    qint64 total_ = 0;
};

class RegionSalesPage : public ReportGridPage {
    Q_OBJECT

public:
    RegionSalesPage(DbConnection& db, const ReportLists& lists, QWidget* parent = nullptr);
    // The breakdown of a row by its region or district field (the column
    // clicked).
    void breakDown(int row, int column);

    QDateEdit *dtFZone, *dtTZone;
    QComboBox *cbZoneZasa, *cbZonePum;
    QCheckBox* cbCheckDate;

protected:
    ReportTable run() override;
    void activated(int row, int column) override { breakDown(row, column); }

private:
    RegionSalesFilter filter() const;
};
