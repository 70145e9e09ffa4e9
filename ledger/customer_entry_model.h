// What the panels of the customer entry screen share, without widgets: the
// desk it works for, the customer on screen (number, row version, workplace),
// the contract sheet, the instalment schedule with collection entry, the
// grids of the side tabs, the pick the lists serve and the saving state.  The
// panels hold this model and their own controls; each change the model makes
// is announced by a signal, and the views refresh from it.
#pragma once

#include "core/text_grid.h"
#include "ledger/call_log.h"
#include "ledger/collection_entry.h"
#include "ledger/contract_sheet.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_stepping.h"
#include "ledger/customer_writer.h"
#include "ledger/modification_log.h"
#include "ledger/company_profiles.h"
#include "ledger/pick_lists.h"

#include <QObject>
#include <QString>

#include <initializer_list>
#include <optional>

class DbConnection;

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

class CustomerEntryModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString loadedNumber READ loadedNumber NOTIFY customerChanged)
    Q_PROPERTY(QString customerOfficeCode READ customerOfficeCode WRITE setCustomerOfficeCode)
    Q_PROPERTY(QString courierCustomerNo READ courierCustomerNo WRITE setCourierCustomerNo)
    Q_PROPERTY(bool contractEditable READ contractEditable CONSTANT)
    Q_PROPERTY(bool collectionAllowed READ collectionAllowed CONSTANT)

public:
    // The desk the screen works for.
    struct Desk {
        DbConnection* db = nullptr;
        int grade = 6;
        QString officeCode;                  // the desk's workplace
        CustomerCursor* byNumber = nullptr;  // the frame's shared cursors
        CustomerCursor* byName = nullptr;
    };
    // What the save buttons offer: a new customer being typed, a stored
    // customer on screen, or a typed number that no customer has.
    enum class Mode { New, Existing, FreeNumber };
    Q_ENUM(Mode)

    explicit CustomerEntryModel(Desk desk, QObject* parent = nullptr);

    // ------------------------------------------------- the desk and its rights
    DbConnection* db() const { return desk_.db; }
    int grade() const { return desk_.grade; }
    const QString& officeCode() const { return desk_.officeCode; }
    bool gradeIn(std::initializer_list<int> grades) const;
    bool contractEditable() const { return gradeIn({1, 2, 3, 4}); }   // new customers and the sheet
    bool collectionAllowed() const { return gradeIn({1, 2}); }        // collection entry and its save
    bool deleteAllowed() const { return gradeIn({1, 2, 4}); }
    bool historyAllowed() const { return desk_.grade != 3; }
    // The workplaces the desk may register a customer under.
    QVector<CompanyProfile> ownCompanies() const;

    // ------------------------------------------------- the customer on screen
    QString loadedNumber() const { return loadedNumber_; }
    std::optional<qint64> rowVersion() const { return rowVersion_; }
    // The row version to send with a write to the number on the form: the
    // one read with the customer on screen, or -1 (which no row has) when
    // another number was typed over it without being loaded.
    std::optional<qint64> versionForWrite(const QString& numberOnForm) const;
    QString customerOfficeCode() const { return customerOfficeCode_; }
    void setCustomerOfficeCode(const QString& code) { customerOfficeCode_ = code; }
    QString courierCustomerNo() const { return courierCustomerNo_; }
    void setCourierCustomerNo(const QString& shown) { courierCustomerNo_ = shown; }

    // The stored customer of a number; nothing when none.  A number checked
    // first (typed, not picked from a list) marks the customer as found in
    // the stored data.
    std::optional<CustomerRecord> findCustomer(const QString& number, bool checkNumberFirst);
    // Puts a record on screen: the contract, the schedule, the fee total,
    // the row version and the side grids (a blank record empties them).
    void showRecord(const CustomerRecord& r);
    // Empties the customer for another number: a contract typed for a new
    // customer stays (without its seller and canvasser); one of a loaded
    // customer never carries over.
    void clearCustomer();
    // Empties the contract sheet (captions and values).
    void clearContract();
    // No customer is loaded any more (a new one is being typed).
    void forgetCustomer() { loadedNumber_.clear(); }
    // A new customer from scratch: no loaded customer, a fresh save.
    void startNewCustomer();
    Mode mode() const { return mode_; }
    // Sets the saving state; always announced, the views apply it again.
    void setMode(Mode m);
    // Steps the shared cursor from the number on the form; false at an end.
    bool stepCursor(bool byName, int direction, const QString& numberOnForm);
    CustomerCursor* cursor(bool byName) const { return byName ? desk_.byName : desk_.byNumber; }
    // After this desk added or removed a customer: the shared cursors again.
    void refreshSharedCursors();
    bool fromOldData() const { return fromOldData_; }
    void setFromOldData(bool on) { fromOldData_ = on; }

    // ------------------------------------------------- the contract sheet
    ContractSheet& sheet() { return sheet_; }
    const ContractSheet& sheet() const { return sheet_; }
    qint64 feeTotal() const { return entry_.feeTotal; }
    SheetStep sheetEnter(SheetCell c, const LedgerAsker& ask);
    SheetStep sheetLeave(SheetCell c);
    // Down, Up or Right on a cell (Qt key codes of the arrows).
    SheetStep sheetArrow(SheetCell c, bool down, bool up);
    SheetStep sheetDatePicked(SheetCell c, const QDate& d);
    // The picks into the sheet: a name with its code.
    void pickSeller(const QString& code, const QString& name);
    void pickCollector(const QString& code, const QString& name);
    void pickCanvasser(const QString& code, const QString& name);
    void pickProduct(const ProductRow& p);
    // An extra product adds its amounts to 총금액 and 일시불; false (and
    // nothing added) when those cells do not hold amounts.
    bool addExtraProductAmounts(const ProductRow& p);
    // A removed extra product takes its amounts off the contract; nothing
    // when the product is not in 품목.
    std::optional<SheetStep> removeExtraProduct(const QString& code, const LedgerAsker& ask);

    // ------------------------------------------------- the schedule and collection
    TextGrid& schedule() { return schedule_; }
    const TextGrid& schedule() const { return schedule_; }
    CollectionEntry& collection() { return entry_; }
    EntryStep startCollection();
    EntryStep confirmScheduleCell(int row, int column);
    EntryStep scheduleCollectorPicked(int row, const QString& code, const QString& name);
    EntryStep scheduleDatePicked(int row, int column, const QDate& d);
    void clearPaymentMarks(int row);
    void setPaidMark(int row, bool paid);
    bool paidMark(int row) const;
    Result computeOverdue();
    struct ScheduleSave {
        Result result;
        QString regOffice;   // the registered workplace after the save
    };
    // F4: the schedule and the customer's totals for the number on the form.
    ScheduleSave saveSchedule(const QString& prefix, const QString& sequence, const QString& customerName,
                              const QString& regOffice);

    // ------------------------------------------------- saving the customer
    // The contract part of the form's record: the sheet, the returned
    // amount, the schedule, the values before, and the row version for the
    // record's number.
    void fillContract(CustomerRecord& r) const;
    // "저 장": a new customer (or the courier-new row it completes).
    SaveNewOutcome saveNew(CustomerRecord form, EntryContext context);
    // " 수 정": the form over the stored customer.
    ModifyOutcome modify(CustomerRecord form, const EntryContext& context);
    // "삭 제": refused when another customer is on screen than the number
    // names; the question names the customer.
    Result remove(const QString& prefix, const QString& sequence, const LedgerAsker& ask);

    // ------------------------------------------------- the side tabs
    const TextGrid& statusBoard() const { return sangse_; }
    const TextGrid& calls() const { return calls_; }
    const TextGrid& presents() const { return presents_; }
    TextGrid& courierList() { return hth_; }
    const TextGrid& historyRows() const { return modify_; }
    TextGrid& numberSearchRows() { return gogaek_; }
    TextGrid& productList() { return jepum_; }
    TextGrid* statusBoardGrid() { return &sangse_; }
    TextGrid* callsGrid() { return &calls_; }
    TextGrid* presentsGrid() { return &presents_; }
    TextGrid* historyGrid() { return &modify_; }
    // A call of the customer on screen; the calls list again after a write.
    CallSaveOutcome saveCall(CallEntry e, const LedgerAsker& ask);
    void clearHistory();
    // Throws DbError; the history stays empty then.
    void searchHistory(const HistoryFilter& f);
    // The courier-new list from the data server (throws DbError); empty.
    void loadCourierList();
    void clearCourierList();
    // The stored customer of a row of the courier-new list (throws DbError).
    std::optional<CustomerRecord> courierRowCustomer(int row);
    // The number search under a prefix (throws DbError); empty without one.
    void searchNumbers(const QString& prefix);
    // The columns of the number search the load reads.
    static constexpr int SearchNumberColumn = 1, SearchOfficeColumn = 8, SearchSourceColumn = 10;
    struct SearchPick {
        QString number;       // shown form, "123-0001"
        QString officeCode;   // empty when the row has none
        bool stored = false;  // found in the stored data ("Old")
    };
    // The customer of a row of the number search; nothing for a blank row.
    std::optional<SearchPick> numberSearchPick(int row) const;
    // The products whose name begins with the text (throws DbError).
    const QVector<ProductRow>& searchProducts(const QString& text, bool padded);
    const QVector<ProductRow>& products() const { return products_; }

    // ------------------------------------------------- picks
    PickTarget& pickTarget() { return pickTarget_; }
    void setPickTarget(PickTarget target) { pickTarget_ = target; }
    // The sheet's cell; named when it is one of the pick cells.
    void setPickTarget(SheetCell cell);
    SheetCell pickCell() const;
    bool pickListActive = false;
    bool skipNumberChange = false;
    int& addressLine() { return addressLine_; }
    QString& courierCustomerNoRef() { return courierCustomerNo_; }

signals:
    // The contract, the schedule, the fee total and the customer's grids.
    void changed();
    void contractChanged();
    void scheduleChanged();
    void customerChanged();
    void callsChanged();
    void courierListChanged();
    void historyChanged();
    void numberSearchChanged();
    void productsChanged();
    void modeChanged(CustomerEntryModel::Mode mode);

private:
    void takeContract(const CustomerRecord& r);
    void takeWritten(const CustomerRecord& r);

    Desk desk_;
    ContractSheet sheet_;
    TextGrid schedule_;
    CollectionEntry entry_{sheet_, schedule_};
    std::optional<qint64> rowVersion_;
    QString loadedNumber_;
    // The key of the new customer's save, made at its first try and kept
    // until the customer is known to be stored or another customer is
    // started: a repeated save finds the customer it stored.
    QString saveKey_;
    QString customerOfficeCode_;
    QString courierCustomerNo_;
    Mode mode_ = Mode::New;
    bool fromOldData_ = false;
    PickTarget pickTarget_ = PickTarget::None;
    SheetCell pickCell_{0, 0};
    int addressLine_ = 0;
    QVector<ProductRow> products_;

    TextGrid sangse_{3, 2}, calls_{6, 2}, presents_{5, 2}, hth_{13, 2}, modify_{12, 3}, gogaek_{11, 2}, jepum_{5, 2};
};
