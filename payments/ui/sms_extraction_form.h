// TSMSFile "휴대폰 문자 발송용 파일 추출": the customers who still owe on
// instalments due up to yesterday, with their latest due date in a range,
// listed once each, and copied on request to a new .xlsx sheet opened with
// the desktop's program.
#pragma once

#include "payments/sms_extraction.h"

#include <QDialog>
#include <memory>

class DbConnection;
class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
namespace Ui {
class TSMSFile;
}

class TSMSFile : public QDialog {
    Q_OBJECT

public:
    explicit TSMSFile(DbConnection& db, QWidget* parent = nullptr);
    ~TSMSFile() override;

    void btnSearchClick();
    // The sheets of the popup entries; each returns the file written (empty
    // when nothing was).
    QString mnuToExcelClick();
    QString mnuToExcelRClick();
    QString mnuCopyAllClick();
    void SortByColumn(int column);

    QLineEdit *txtFSNum = nullptr, *txtFLNum = nullptr, *txtTSNum = nullptr, *txtTLNum = nullptr;
    QDateEdit *dtFDate = nullptr, *dtTDate = nullptr;
    QSpinBox* spDays = nullptr;
    QPushButton *btnSearch = nullptr, *btnExit = nullptr;
    QTableWidget* sgCustom = nullptr;
    QLabel* pnInfo = nullptr;
    QMenu* pmAgent = nullptr;
    QAction *mnuToExcel = nullptr, *mnuToExcelR = nullptr, *mnuCopyAll = nullptr, *mnuCopyR = nullptr;
    QDate dtPDate;   // the reference day: the day before the form was opened

private:
    void buildRange();
    void buildGrid();
    void showRows();
    QStringList rowCells(int row) const;
    QString writeSheet(const QVector<QStringList>& rows, bool replaceEquals, const QVector<int>& sheetRows);
    QList<int> selectedRows() const;

    std::unique_ptr<Ui::TSMSFile> ui;
    DbConnection& db_;
    QVector<payments::ExtractionRow> rows_;
    int sortColumn_ = -1;
    bool sortAscending_ = false;
};
