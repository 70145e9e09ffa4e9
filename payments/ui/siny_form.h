// TSINYForm "신용카드 및 현금영수증" (the frame's child "frmSINY"): the card
// approvals and cash receipts of a period with their totals, the list with
// its filters, its .xlsx export and the receipt slips of the chosen rows.
#pragma once

#include "payments/approvals.h"

#include <QWidget>
#include <functional>
#include <memory>

class DbConnection;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
namespace Ui {
class TSINYForm;
}

class TSINYForm : public QWidget {
    Q_OBJECT

public:
    explicit TSINYForm(DbConnection& db, QWidget* parent = nullptr);
    ~TSINYForm() override;

    void btnMarginFindClick();
    void btnMajinPrintClick();
    void btnMajinExcelClick();
    void ApplyPreset(payments::PeriodPreset p);
    const QVector<payments::ApprovalRow>& Rows() const { return rows_; }

    // The file the export writes; tests answer instead of the save dialog
    // (an empty name cancels).
    static std::function<QString(QWidget*)>& ChooseExportFile();

    QPushButton* NxButton16 = nullptr;
    QMenu* pmMargin = nullptr;
    QDateEdit *deMarginFrom = nullptr, *deMarginTo = nullptr;
    QComboBox *cbGB = nullptr, *cbSWGB = nullptr, *cbDetailGB = nullptr, *cbOfficeCode = nullptr;
    QLabel* lbDetailGB = nullptr;
    QPushButton *btnMarginFind = nullptr, *btnMajinPrint = nullptr, *btnMajinExcel = nullptr, *btnClose = nullptr;
    QCheckBox* cbTwo = nullptr;
    QTableWidget* grdSI = nullptr;
    QLabel* pnWait = nullptr;
    QLabel* lbFooter = nullptr;   // the sums of 승인금액 and 취소금액 of the list
    QLineEdit *txtCARDSICNT = nullptr, *txtCARDCSCNT = nullptr, *txtCARDSIAMT = nullptr, *txtCARDCSAMT = nullptr;
    QLineEdit *txtCASHSICNT = nullptr, *txtCASHCSCNT = nullptr, *txtCASHSIAMT = nullptr, *txtCASHCSAMT = nullptr;
    bool UseSerialPrinter = false;

private:
    void buildTop();
    void fillChoices();
    void showRows();
    void closeWindow();

    std::unique_ptr<Ui::TSINYForm> ui;
    DbConnection& db_;
    QVector<payments::ApprovalRow> rows_;
    payments::ReceiptPrinter printer_;
};
