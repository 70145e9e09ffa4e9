// The customer entry screen "신규등록 및 수정 / 수금 입력" (TfrmRNCustom).  The
// controls are laid out in customer_entry_screen.ui under the names the other
// screens and the reports use; the ledger rules are ContractSheet's and
// CollectionEntry's.  The screen itself creates, clears, loads and steps
// through customers and saves them (customer_entry_writes.cpp); each panel is
// a class of its own that takes its own keys:
//   CustomerPanel       number bar and customer fields (customer_panel.cpp)
//   ContractSheetPanel  the contract sheet and its pick lists (contract_sheet_panel.cpp)
//   SchedulePanel       the schedule grid and collection entry (schedule_panel.cpp)
//   SideTabsPanel       the call, history and courier-new tabs (side_tabs_panel.cpp)
#pragma once

#include "core/text_grid.h"
#include "ledger/collection_entry.h"
#include "ledger/contract_sheet.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_stepping.h"
#include "ledger/customer_writer.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class DbConnection;
class Query;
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

// What a pick (one of the pick lists or the date picker) serves.
enum class PickTarget {
    None,
    Schedule,       // the schedule grid's current cell (collector, dates)
    Collector,      // sheet (1,3)
    Seller,         // sheet (3,0)
    ExtraSeller,    // sheet (3,1), cbAgent
    Canvasser,      // sheet (3,2)
    Product,        // sheet (3,3)
    ExtraProduct,   // sheet (3,4), cbJepum
    SheetCell,      // another cell of the sheet (a date)
};

// What the screen takes from the main frame.
struct RNCustomContext {
    DbConnection* db = nullptr;     // acSocket
    int grade = 6;                  // TfrmMain.UserGrade
    QString officeCode;             // the frame's lbOfficeCode caption
    CustomerCursor* qryCode = nullptr;   // shared cursor by number
    CustomerCursor* qryName = nullptr;   // shared cursor by name
    // The frame's close contract (registry, bottom button).
    std::function<void(QWidget*)> closing;
};

class TfrmRNCustom : public QWidget {
    Q_OBJECT

public:
    // Sources of LoadCustomer.
    enum Source { TypedOrPickList = 0, FrameByNumber = 1, FrameByName = 2, SearchList = 3 };

    explicit TfrmRNCustom(const RNCustomContext& context, QWidget* parent = nullptr);
    ~TfrmRNCustom() override;

    Ui::TfrmRNCustom* ui() const { return ui_.get(); }

    // ------------------------------------------------- fields of the screen
    QString CustomerOfficeCode;
    QString CourierCustomerNo;
    ::PickTarget PickTarget = ::PickTarget::None;
    bool PickListActive = false;
    bool SkipNumberChange = false;
    bool FromOldData = false;
    bool CourierRowRemoved = false;
    int AddressLine = 0;
    QLabel* lbOfficeCode = nullptr;   // hidden: the desk's workplace
    QComboBox* cbAgent = nullptr;     // extra sellers over sheet cell (3,1)
    QComboBox* cbJepum = nullptr;     // extra products over sheet cell (3,4)

    // The pick now serves the named target, or the sheet's cell (named when
    // the cell is one of the pick cells).
    void setPickTarget(::PickTarget target);
    void setPickTarget(SheetCell cell);
    // The sheet cell that the pick serves.
    SheetCell pickCell() const;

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
    // The logged-in user as the frame's labels carry it: lbConsultName (the
    // author of a modification-log row) and lbConsultCode (the consultant of
    // a call).  Set by whoever creates the screen.
    QString ConsultName;
    QString ConsultCode;
    QPlainTextEdit* txtCallNY = nullptr;   // the call memo
    QCheckBox* cbCall = nullptr;           // a promise is recorded
    QPushButton* btnPaste = nullptr;
    QPushButton* pnInputCall = nullptr;    // "통화 입력하기" / "통화 입력 감추기"
    QLabel* Panel7 = nullptr;              // "고객 통화 내역"
    QLabel* Panel9 = nullptr;              // "조회 중입니다..."
    TextGrid& courierList() { return hth_; }
    const TextGrid& historyRows() const { return modify_; }
    std::optional<qint64> seenRowVersion() const { return rowVersion_; }

    // ------------------------------------------------- state for callers and tests
    ContractSheet& sheet() { return sheet_; }
    TextGrid& schedule() { return schedule_; }
    CollectionEntry& collection() { return entry_; }
    TextGridModel* halbuModel() const { return halbuModel_; }
    TextGridModel* sheetModel() const { return sheetModel_; }
    QTableView* numberSearchList() const;
    TCheckBoxGrid* customerPickList() const;
    TCheckBoxGrid* zipPickList() const;
    TCheckBoxGrid* agentPickList() const;
    TCheckBoxGrid* contactPickList() const;
    QTableView* productPickList() const;
    QDateEdit* datePicker() const;
    const TextGrid& statusBoard() const { return sangse_; }
    const TextGrid& calls() const { return calls_; }
    const TextGrid& presents() const { return presents_; }
    const TextGrid& numberSearchRows() const { return gogaek_; }
    const TextGrid& productList() const { return jepum_; }
    static QColor PaidColor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CustomerPanel;
    friend class ContractSheetPanel;
    friend class SchedulePanel;
    friend class SideTabsPanel;

    // writes (customer_entry_writes.cpp)
    CustomerRecord collectRecord() const;
    EntryContext entryContext() const;
    void takeWrittenRecord(const CustomerRecord& r);
    bool afterModify(const CustomerRecord& form, const ModifyOutcome& o);

    void buildGrids();
    void connectHandlers();
    void applyRights();
    bool gradeIn(std::initializer_list<int> grades) const;
    void setSheetEnabled(bool on);
    void prepareNewCustomer();       // save and the sheet for grades 1-4
    void showExisting();             // save off, modify on, delete and sheet by grade
    void showFreeNumber();           // save for 1, 2, 4; modify and delete off
    void applyRecord(const CustomerRecord& r);
    // The contract of a record: the sheet's value cells, the returned
    // amount, the schedule and the contract as it stood before.
    void takeContract(const CustomerRecord& r);
    // The three address lines: address, postal code, area code, telephone.
    struct AddressFields {
        QLineEdit* address;
        QLineEdit* zip;
        QLineEdit* areaCode;
        QLineEdit* phone;
    };
    std::array<AddressFields, 3> addressFields() const;
    void refreshGrids();
    void showMessage(const Result& r);
    LedgerAsker asker();

    QString number() const;
    // The row version to send with a write to the number in the number
    // fields: the one read with the customer on screen, or -1 (which no row
    // has) when another number was typed over it without being loaded, so
    // that nothing of the customer on screen is written onto that one.
    std::optional<qint64> versionForWrite() const;
    QString loadedNumber_;
    // The key of the new customer's save, made at its first try and kept
    // until the customer is known to be stored or another customer is
    // started: a repeated save finds the customer it stored.
    QString saveKey_;

    std::unique_ptr<Ui::TfrmRNCustom> ui_;
    RNCustomContext ctx_;
    ContractSheet sheet_;
    TextGrid schedule_;
    CollectionEntry entry_{sheet_, schedule_};
    std::optional<qint64> rowVersion_;
    SheetCell pickCell_{0, 0};

    TextGrid sangse_{3, 2}, calls_{6, 2}, presents_{5, 2}, hth_{13, 2}, modify_{12, 3}, gogaek_{11, 2}, jepum_{5, 2};
    TextGridModel* sheetModel_ = nullptr;
    TextGridModel* halbuModel_ = nullptr;
    TextGridModel* sangseModel_ = nullptr;
    TextGridModel* callsModel_ = nullptr;
    TextGridModel* presentsModel_ = nullptr;
    TextGridModel* hthModel_ = nullptr;
    TextGridModel* modifyModel_ = nullptr;

    CustomerPanel* customer_ = nullptr;
    ContractSheetPanel* contract_ = nullptr;
    SchedulePanel* schedulePanel_ = nullptr;
    SideTabsPanel* sideTabs_ = nullptr;
    bool closing_ = false;
};
