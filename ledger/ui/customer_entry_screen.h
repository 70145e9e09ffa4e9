// The customer entry screen "신규등록 및 수정 / 수금 입력" (TfrmRNCustom): the
// customer fields, the contract sheet sgUserNY with its pick lists, the
// schedule grid sgHalbu with collection entry, number proposal and lookup,
// loading, clearing and stepping through customers.  The controls are laid
// out in customer_entry_screen.ui under the names the other screens and the
// reports use; the ledger rules are ContractSheet's and CollectionEntry's.
#pragma once

#include "core/text_grid.h"
#include "ledger/collection_entry.h"
#include "ledger/contract_sheet.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_stepping.h"
#include "ledger/customer_writer.h"
#include "ledger/modification_log.h"
#include "ledger/pick_lists.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class DbConnection;
class Query;
class DataSetModel;
class TCheckBoxGrid;
class TextGridModel;
class QAction;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QComboBox;
class QLabel;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTableView;

namespace Ui {
class TfrmRNCustom;
}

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
    int PickTarget = 0;
    bool PickListActive = false;
    bool SkipNumberChange = false;
    bool FromOldData = false;
    bool CourierRowRemoved = false;
    int AddressLine = 0;
    QLabel* lbOfficeCode = nullptr;   // hidden: the desk's workplace
    QComboBox* cbAgent = nullptr;     // extra sellers over sheet cell (3,1)
    QComboBox* cbJepum = nullptr;     // extra products over sheet cell (3,4)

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

    // ------------------------------------------------- writes: save, modify, delete,
    // the call panel, the history tab, the side tabs and the courier-new list
    // (customer_entry_writes.cpp)
    void btnSaveClick();
    void ActModifyExecute();
    bool btnModifyClick();
    void btnDelClick();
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
    QTableView* numberSearchList() const { return sgGogaek_; }
    TCheckBoxGrid* customerPickList() const { return cbgGogaeg_; }
    TCheckBoxGrid* zipPickList() const { return cbgZip_; }
    TCheckBoxGrid* agentPickList() const { return cbgAgent_; }
    TCheckBoxGrid* contactPickList() const { return cbgContact_; }
    QTableView* productPickList() const { return sgJepum_; }
    QDateEdit* datePicker() const { return dtInputDate_; }
    const TextGrid& statusBoard() const { return sangse_; }
    const TextGrid& calls() const { return calls_; }
    const TextGrid& presents() const { return presents_; }
    const TextGrid& numberSearchRows() const { return gogaek_; }
    const TextGrid& productList() const { return jepum_; }
    static QColor PaidColor() { return QColor(186, 183, 241); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class EnterDelegate;
    // writes (customer_entry_writes.cpp)
    void connectWriteHandlers();
    bool writeEventFilter(QObject* watched, QEvent* event);
    CustomerRecord collectRecord() const;
    EntryContext entryContext() const;
    void takeWrittenRecord(const CustomerRecord& r);
    bool afterModify(const CustomerRecord& form, const ModifyOutcome& o);
    void historyRangeChanged(HistoryRangeFields::Field field, const QString& text);
    std::optional<QString> listedCallTime_;
    HistoryRangeFields historyRange_;
    bool historyRangeBusy_ = false;
    void buildFloatingLists();
    void buildGrids();
    void connectHandlers();
    void applyRights();
    bool gradeIn(std::initializer_list<int> grades) const;
    void setSheetEnabled(bool on);
    void prepareNewCustomer();       // save and the sheet for grades 1-4
    void showExisting();             // save off, modify on, delete and sheet by grade
    void showFreeNumber();           // save for 1, 2, 4; modify and delete off
    void applyRecord(const CustomerRecord& r);
    void refreshGrids();
    void showMessage(const LedgerResult& r);
    LedgerAsker asker();

    // number fields
    void txtRegCFNumChange();
    void txtRegCLNumChange();
    void numberSearch();
    void openCustomerPickList(bool byName);
    void pickCustomer();
    void searchListPick(bool hide);

    // resident number and addresses
    bool residentKey(QLineEdit* field, QKeyEvent* key, bool released);
    void addressEnter(int line);
    void zipPicked();

    // contract sheet
    SheetCell sheetCell() const;
    void setSheetCell(SheetCell c);
    void sheetEnter();
    void applySheetStep(const SheetStep& step);
    void sheetTyped(int row, int column, const QString& text);
    void placeList(QWidget* list, int width, int height, bool product);
    void openAgentList(int mode, const QString& text);   // 0 by name, 1 sellers by code, 2 all by code
    void openCanvasserList(const QString& text, bool ofOffice);
    void openProductList(const QString& text, bool padded);
    void agentPicked();
    void agentListEscape();
    void contactPicked();
    void productPicked();
    void openDatePicker(QWidget* over, const QRect& cellRect, const QDate& date);
    void datePicked();
    void hideSheetLists();
    void btnAddAgentClick();
    void btnDelAgentClick();
    void btnAddJepumClick();
    void btnDelJepumClick();

    // schedule grid
    void halbuConfirm();
    void applyEntryStep(const EntryStep& step);
    void halbuPaidMenu(const QPoint& pos);

    QString number() const;
    // The row version to send with a write to the number in the number
    // fields: the one read with the customer on screen, or -1 (which no row
    // has) when another number was typed over it without being loaded, so
    // that nothing of the customer on screen is written onto that one.
    std::optional<qint64> versionForWrite() const;
    QString loadedNumber_;

    std::unique_ptr<Ui::TfrmRNCustom> ui_;
    RNCustomContext ctx_;
    ContractSheet sheet_;
    TextGrid schedule_;
    CollectionEntry entry_{sheet_, schedule_};
    std::optional<qint64> rowVersion_;

    TextGrid sangse_{3, 2}, calls_{6, 2}, presents_{5, 2}, hth_{13, 2}, modify_{12, 3}, gogaek_{11, 2}, jepum_{5, 2};
    TextGridModel* sheetModel_ = nullptr;
    TextGridModel* halbuModel_ = nullptr;
    TextGridModel* sangseModel_ = nullptr;
    TextGridModel* callsModel_ = nullptr;
    TextGridModel* presentsModel_ = nullptr;
    TextGridModel* hthModel_ = nullptr;
    TextGridModel* modifyModel_ = nullptr;
    TextGridModel* gogaekModel_ = nullptr;
    TextGridModel* jepumModel_ = nullptr;

    QTableView* sgGogaek_ = nullptr;
    QTableView* sgJepum_ = nullptr;
    TCheckBoxGrid* cbgGogaeg_ = nullptr;
    TCheckBoxGrid* cbgZip_ = nullptr;
    TCheckBoxGrid* cbgAgent_ = nullptr;
    TCheckBoxGrid* cbgContact_ = nullptr;
    DataSetModel* qryGogaeg_ = nullptr;
    DataSetModel* qryZip_ = nullptr;
    DataSetModel* qryAgent_ = nullptr;
    DataSetModel* qryContact_ = nullptr;
    QDateEdit* dtInputDate_ = nullptr;
    QMenu* pmHalbu_ = nullptr;
    QAction* mnuNabbuOK_ = nullptr;
    QAction* mnuNabbuNo_ = nullptr;
    QVector<ProductRow> products_;
    bool closing_ = false;
};
