// The customer inquiry screen (TfrmViewCustom, "고객 조회"): the option group
// and the search result, the shown customer with its tabs, and the document
// tabs.  The screen is thin: the option group, the result grid and the shown
// customer are panels of their own; the giro and deposit tabs come from the
// documents; the notice and bond tabs are plugged in by their owners
// (setNoticeTab, setBondTab, setCustomerShownHook).
#pragma once

#include "core/desk_session.h"
#include "print/print_offsets.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class CustomerDetail;
class InquiryCustomerModel;
class DbConnection;
class BondTab;
class DepositSlipTab;
class GiroSlipTab;
class NoticeTab;
class KeyRouter;
class ListCommands;
class WorkListPanel;
class CustomerCursor;
class ResultGrid;
class SearchPanel;
struct ActiveCustomerList;
namespace Ui {
class TfrmViewCustom;
}

class TfrmViewCustom : public QWidget {
    Q_OBJECT
    // The frame hands these over every time it shows the screen.
    Q_PROPERTY(QString UserCode MEMBER UserCode)
    Q_PROPERTY(QString OfficeCode MEMBER OfficeCode)
public:
    // The screen keeps its copy of the desk session; where the session has
    // no workplace colours the screen paints its own.
    explicit TfrmViewCustom(const DeskSession& session, QWidget* parent = nullptr);
    ~TfrmViewCustom() override;
    Ui::TfrmViewCustom* ui() const { return ui_.get(); }

    QString UserCode, OfficeCode, CustomerNo, SaleDate, SellerCode;
    int PrintLeft = 0, PrintTop = 0;

    void actSearchExecute();
    void cdbgSearchNameDblClick();
    // Both first settle the bond tab's unsaved edits (one question); a
    // Cancel, or a save that is refused, keeps the shown customer.
    void ShowCustomer(const QString& number);
    void ClearCustomerDetail();
    void NavigateCustomer(bool byNumber, int direction);
    void btnVisibleClick();
    void LoadCompanyProfiles(int mode);
    ActiveCustomerList activeList() const;

    ResultGrid* results() const { return results_; }
    CustomerDetail* detail() const { return detail_; }
    // The shown customer as the detail panel, its tabs and the hand-offs share it.
    InquiryCustomerModel* customer() const { return customer_; }
    GiroSlipTab* giroTab() const { return giro_; }
    DepositSlipTab* depositTab() const { return deposit_; }
    WorkListPanel* workList() const { return workList_; }
    ListCommands* listCommands() const { return lists_; }

    // The document tabs that other parts of the program fill: the widget
    // takes the place of the tab's "later version" page.
    void setNoticeTab(QWidget* page);
    void setBondTab(QWidget* page);
    // Called with the shown number after every customer shown (the notice
    // and bond data follow the shown customer).
    void setCustomerShownHook(std::function<void(const QString&)> hook) { shownHook_ = std::move(hook); }
    // The company profile lines of the last fill (the notice and bond tabs'
    // company lists take them; companyLinesChanged tells of every refill).
    const QStringList& companyLines() const { return companyLines_; }

signals:
    void companyLinesChanged(const QStringList& lines);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildDocumentTabs();
    void buildLists();
    void connectControls();
    void placeInTab(QWidget* tab, QWidget* page);
    // Before another customer (or none) is shown: the bond tab's unsaved
    // edits saved or dropped as the user answers; false keeps the customer.
    bool mayLeaveCustomer();
    // The result row of the shown customer becomes the current one again.
    void selectShownRow();
    PrintOffsets offsets() const { return {PrintLeft, PrintTop}; }

    std::unique_ptr<Ui::TfrmViewCustom> ui_;
    DeskSession context_;
    DbConnection& db_;
    KeyRouter* keys_;
    SearchPanel* search_;
    ResultGrid* results_;
    InquiryCustomerModel* customer_;
    CustomerDetail* detail_;
    GiroSlipTab* giro_ = nullptr;
    DepositSlipTab* deposit_ = nullptr;
    NoticeTab* notice_ = nullptr;
    BondTab* bond_ = nullptr;
    WorkListPanel* workList_ = nullptr;
    ListCommands* lists_ = nullptr;
    std::function<void(const QString&)> shownHook_;
    QStringList companyLines_;
};
