// The customer entry screen "신규등록 및 수정 / 수금 입력" (TfrmRNCustom).  The
// controls are laid out in customer_entry_screen.ui under the names the other
// screens and the reports use; what the panels share (the customer, the
// contract, the schedule, the side tabs' grids, the saving state) is one
// CustomerEntryModel, over the ledger rules of ContractSheet and
// CollectionEntry.  The screen itself moves customers between the model and
// the customer fields: it creates, clears, loads and steps through customers
// and saves them (customer_entry_writes.cpp); each panel is a class of its
// own that holds the model and takes its own keys:
//   CustomerPanel       number bar and customer fields (customer_panel.cpp)
//   ContractSheetPanel  the contract sheet and its pick lists (contract_sheet_panel.cpp)
//   SchedulePanel       the schedule grid and collection entry (schedule_panel.cpp)
//   SideTabsPanel       the call, history and courier-new tabs (side_tabs_panel.cpp)
#pragma once

#include "core/desk_session.h"
#include "core/text_grid.h"
#include "ledger/customer_entry_model.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class DbConnection;
class TCheckBoxGrid;
class TextGridModel;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QComboBox;
class QLabel;
class QDateEdit;
class QLineEdit;
class QTableView;
class CustomerPanel;
class ContractSheetPanel;
class SchedulePanel;
class SideTabsPanel;

namespace Ui {
class TfrmRNCustom;
}


class TfrmRNCustom : public QWidget {
    Q_OBJECT
    // The desk's workplace as the screen took it (the frame reads it on ActNew).
    Q_PROPERTY(QString OfficeCode READ deskOffice)

    // First of the members: the fields below name its state.
    std::unique_ptr<CustomerEntryModel> model_;

public:
    // Sources of LoadCustomer.
    enum Source { TypedOrPickList = 0, FrameByNumber = 1, FrameByName = 2, SearchList = 3 };

    // The screen keeps its copy of the session: the connection, the grade,
    // the desk's workplace, the shared cursors, the user and the frame's
    // close contract.
    explicit TfrmRNCustom(const DeskSession& session, QWidget* parent = nullptr);
    ~TfrmRNCustom() override;
    const DeskSession& session() const { return ctx_; }
    QString deskOffice() const { return ctx_.officeCode; }

    Ui::TfrmRNCustom* ui() const { return ui_.get(); }

    // ------------------------------------------------- fields of the screen
    // The model's state under the names the screen has always given it.
    QString& CourierCustomerNo;       // the courier-new row in the form ("123-0001")
    ::PickTarget& PickTarget;         // what the pick lists serve
    int& AddressLine;                 // the address line the postal search serves
    bool CourierRowRemoved = false;
    QComboBox* cbAgent = nullptr;     // extra sellers over sheet cell (3,1)
    QComboBox* cbJepum = nullptr;     // extra products over sheet cell (3,4)

    CustomerEntryModel& model() { return *model_; }

    // ------------------------------------------------- the screen's routines
    void FormCreate();
    void LoadOfficeList();
    // Chooses the first own-company line of the workplace; false when none.
    bool SelectOffice(const QString& officeCode);
    void ClearForm();
    void ClearCustomerFields();
    void ActNewExecute();
    void LoadCustomer(int source);
    void ComputeOverdue();
    void ActIncomExecute();
    void ActSaveIncomExecute();
    void sbStep(bool byName, int direction);
    // The report window's drill-down: the number as "123-0001".
    void ShowCustomer(const QString& shownNumber);
    // After this desk added or removed a customer: the shared cursors again.
    void RefreshSharedCursors();

    // ------------------------------------------------- writes: save, modify, delete
    // (customer_entry_writes.cpp)
    void btnSaveClick();
    void ActModifyExecute();
    bool btnModifyClick();
    void btnDelClick();
    // ------------------------------------------------- the side tabs (SideTabsPanel)
    void pnInputCallClick();
    void Panel7Click();
    void sgRepCallClick(int gridRow);
    void cmdSaveCallClick();
    void btnCopyClick();
    void btnPasteClick();
    void cmdSearchClick();
    void pcBugaChange();
    void btnInputIncomClick();
    void sgHTHDblClick();
    // The logged-in user as the session has it: the name (the author of a
    // modification-log row) and the code (the consultant of a call).
    QString ConsultName;
    QString ConsultCode;
    QPlainTextEdit* txtCallNY = nullptr;   // the call memo
    QCheckBox* cbCall = nullptr;           // a promise is recorded
    QPushButton* btnPaste = nullptr;
    QPushButton* pnInputCall = nullptr;    // "통화 입력하기" / "통화 입력 감추기"
    QLabel* Panel7 = nullptr;              // "고객 통화 내역"
    QLabel* Panel9 = nullptr;              // "조회 중입니다..."
    TextGrid& courierList() { return model_->courierList(); }
    const TextGrid& historyRows() const { return model_->historyRows(); }
    std::optional<qint64> seenRowVersion() const { return model_->rowVersion(); }

    // ------------------------------------------------- state for callers and tests
    ContractSheet& sheet() { return model_->sheet(); }
    TextGrid& schedule() { return model_->schedule(); }
    CollectionEntry& collection() { return model_->collection(); }
    TextGridModel* halbuModel() const;
    TextGridModel* sheetModel() const;
    QTableView* numberSearchList() const;
    TCheckBoxGrid* customerPickList() const;
    TCheckBoxGrid* zipPickList() const;
    TCheckBoxGrid* agentPickList() const;
    TCheckBoxGrid* contactPickList() const;
    QTableView* productPickList() const;
    QDateEdit* datePicker() const;
    const TextGrid& statusBoard() const { return model_->statusBoard(); }
    const TextGrid& calls() const { return model_->calls(); }
    const TextGrid& presents() const { return model_->presents(); }
    const TextGrid& numberSearchRows() const { return model_->numberSearchRows(); }
    const TextGrid& productList() const { return model_->productList(); }
    static QColor PaidColor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // writes (customer_entry_writes.cpp)
    CustomerRecord collectRecord() const;
    EntryContext entryContext() const;
    void showWritten();
    bool afterModify(const ModifyOutcome& o);

    void connectHandlers();
    void applyRights();
    void setSheetEnabled(bool on);
    // The buttons of the saving state.
    void showMode(CustomerEntryModel::Mode mode);
    // The customer fields of a record (a blank record empties them), and
    // the record to the model.
    void applyRecord(const CustomerRecord& r);
    void applyFields(const CustomerRecord& r);
    void applyExtras(const CustomerRecord& r);
    // The record of the courier-new list's row into the form.
    void showCourierRow(int row);
    // The three address lines: address, postal code, area code, telephone.
    struct AddressFields {
        QLineEdit* address;
        QLineEdit* zip;
        QLineEdit* areaCode;
        QLineEdit* phone;
    };
    std::array<AddressFields, 3> addressFields() const;
    // Starts a new number: the customer fields empty, the contract typed so far kept.
    void startNewNumber();

    QString number() const;

    std::unique_ptr<Ui::TfrmRNCustom> ui_;
    DeskSession ctx_;

    CustomerPanel* customer_ = nullptr;
    ContractSheetPanel* contract_ = nullptr;
    SchedulePanel* schedulePanel_ = nullptr;
    SideTabsPanel* sideTabs_ = nullptr;
};
