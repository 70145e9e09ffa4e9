// Sales by seller: the contracts of a period grouped by seller with a
// subtotal row per seller and a grand total; for a chosen seller, the
// contracts on which that seller is an additional seller come first.
#pragma once

#include "print/print_canvas.h"
#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

struct SellerSalesFilter {
    QString companyCode;          // 사업장코드, empty for every company
    QString sellerCode;           // empty for every seller
    QString productCode;          // empty for every product
    bool bySaleDate = false;
    QDate saleFrom, saleTo;
    bool byReceiptDate = false;
    QDate receiptFrom, receiptTo;
};

struct SellerSaleRow {
    QString saleDate, receiptDate, customerNumber, customerName, sellerName, sellerCode, productName;
    qint64 total = 0, deposit = 0, initialDiscount = 0, collected = 0;
    QString returnDate, doubleReturnDate;
    qint64 doubleReturnAmount = 0;
    QString phone, address, residentNumber, state, extraSellerField;
    QString additionalSellerCode;     // the chosen seller's code on its additional-seller rows
    QString canvasser;
    int additionalSellers = 0;
    QString additionalSellerNames;    // joined with ", "
};

struct SellerSalesTotals {
    qint64 total = 0, deposit = 0, initialDiscount = 0, collected = 0, doubleReturnAmount = 0;
    void add(const SellerSaleRow& r);
};

struct SellerSalesResult {
    QVector<SellerSaleRow> rows;      // additional-seller rows first
    SellerSalesTotals totals;
};

// Throws DbError.
SellerSalesResult RunSellerSales(DbConnection& db, const SellerSalesFilter& filter);
// The page's table (25 columns): the rows with a subtotal row after each run
// of one seller's rows and the "합 계" row last.
ReportTable SellerSalesTable(const SellerSalesResult& result);
// The printout of the table as the page shows it (sorted or not): 25
// records of two lines a page.
PrintDocument SellerSalesPrintout(const ReportTable& table, const QString& sellerText, const QString& productText);
