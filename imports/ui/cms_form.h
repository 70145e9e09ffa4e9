// "자료에서 CMS신규등록자 추출": the customers received in a period whose
// note carries a CMS account marker, as the bank's registration list, sent
// to .xlsx workbooks (the temp folder of the program) that open in the
// desktop's spreadsheet program.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>

class DbConnection;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

class TCMSForm : public QDialog {
    Q_OBJECT
public:
    TCMSForm(DbConnection& db, QWidget* parent = nullptr);

    QDateEdit* dtFCMS;
    QDateEdit* dtTCMS;
    QPushButton* btnSearchCMS;
    QPushButton* btnExcel;
    QTableWidget* sgCMS;
    QLabel* pnAlim;
    QMenu* pmAgent;

    void btnSearchCMSClick();
    void SortGridByColumn(int column);
    void mnuToExcelClick();    // all rows with the titles
    void mnuToExcelRClick();   // the selected rows under the titles
    void mnuCopyAllClick();    // the selected rows at their own sheet rows
    // The workbook the last export wrote.
    QString lastExport() const { return lastExport_; }

private:
    void fill(const QVector<QStringList>& rows);
    QVector<QStringList> gridRows() const;
    QVector<int> selectedRows() const;
    void finishExport(bool ok, const QString& file, const QString& error);
    QString exportName() const;
    DbConnection& db_;
    QStringList banks_;
    QString lastExport_;
};
