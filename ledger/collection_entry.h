// Collection entry on the customer entry screen: the rules of confirming a
// cell of the schedule grid (sgHalbu), the overdue amount and the collection
// save (F4).  The screen (TfrmRNCustom) owns the contract sheet and the grid
// and calls this controller from its handlers:
//   ActIncomExecute        → start()
//   sgHalbuDblClick, Enter, F1 → confirm(row, column, acSocket)
//   date picker for the grid → datePicked(row, column, date)
//   agent list pick (target 2) → collectorPicked(row, code, name)
//   Right on a 납부금액 "0" → clearPaymentMarks(row), then move right
//   mnuNabbuOK / mnuNabbuNo → setPaidMark(row, on)
//   ComputeOverdue         → ComputeOverdue()
//   ActSaveIncomExecute    → save(acSocket, input, &output)
// Each call changes cells only and says what the screen does next; a cell
// that is not a number or a date where a rule needs one leaves the grid and
// the sheet as they were and returns a message naming the line and column.
#pragma once

#include "core/text_grid.h"
#include "ledger/contract_sheet.h"
#include "ledger/ledger_result.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

// The contract values as they stood before the current changes.
struct ContractValues {
    QString receiptDate;   // 접수일
    QString total;         // 총금액, without separators
    QString downPayment;   // 계약금, without separators
    QString months;        // 할부개월, as typed
    QString monthly;       // 월정액, without separators
    QString balance;       // 잔액, without separators
};

struct EntryStep {
    enum class Next {
        Stay,
        GoTo,              // the grid's cursor to (row, column), the grid focused
        MoveRight,         // send the Right key from (row, column)
        OpenDatePicker,    // over (row, column) with pickerDate
        OpenAgentList,     // under the 수금자 cell, all agents
        FocusSaveButton,   // btnSaveHalbu
    };
    Result result;
    Next next = Next::Stay;
    int row = 0;
    int column = 0;
    QDate pickerDate;
    bool enableIncom = false;   // ActIncom is enabled again
    bool sheetChanged = false;  // the totals of the sheet changed

    static EntryStep go(Next n, int row = 0, int column = 0) {
        EntryStep s;
        s.next = n;
        s.row = row;
        s.column = column;
        return s;
    }
};

class CollectionEntry {
public:
    CollectionEntry(ContractSheet& sheet, TextGrid& grid) : sheet_(sheet), grid_(grid) {}

    // TfrmRNCustom.ContractBefore
    ContractValues ContractBefore;
    // The sum of the fees (txtFee).
    qint64 feeTotal = 0;

    // Start collection entry: keeps ContractBefore and goes to 납부일자 of
    // the first line not marked paid (Stay when every line is paid).
    EntryStep start();
    EntryStep confirm(int row, int column, DbConnection& db);
    EntryStep datePicked(int row, int column, const QDate& date);
    EntryStep collectorPicked(int row, const QString& code, const QString& name);
    void clearPaymentMarks(int row);
    void setPaidMark(int row, bool paid);

    // 연체액 of the sheet: over the lines due before today, their amounts
    // less what was paid on them (payments, discounts, extras and fees),
    // never below 0.  Only while the balance is not "0".
    Result ComputeOverdue();

    struct SaveInput {
        QString firstNumber;          // txtRegCFNum
        QString lastNumber;           // txtRegCLNum
        QString customerName;         // txtRegCName
        QString regOffice;            // caption of lbRegOffice
        QString officeCode;           // the desk's workplace
        QString customerOfficeCode;   // CustomerOfficeCode
        // The customer's row version as the screen's load read it.
        std::optional<qint64> seenVersion;
    };
    struct SaveOutput {
        QString regOffice;            // lbRegOffice's caption after the save
        QString customerOfficeCode;   // CustomerOfficeCode after the save
        qint64 rowVersion = 0;        // the customer's new row version
    };
    // Saves the schedule and the customer's totals in one transaction; the
    // sheet then shows the totals as stored.  The
    // message "고객번호를 입력하십시오" (caption "고객번호") asks the screen to
    // focus txtRegCFNum.
    Result save(DbConnection& db, const SaveInput& in, SaveOutput* out);

private:
    // What a refused step puts back: the lines, the sheet and the fee total.
    struct Before {
        TextGrid grid;
        TextGrid sheet;
        qint64 fee;
    };
    Before before() const { return {grid_, sheet_.grid(), feeTotal}; }
    // Puts back what was before the step and answers with the refusal.
    EntryStep refused(const Before& b, const LedgerInputError& e);

    EntryStep amountConfirmed(int row, int column);
    void totalsToSheet();
    void paymentWritten();
    void spreadPayment(int row);
    void collectorOfSpread(int row);
    bool validRow(int row) const { return row >= 1 && row < grid_.rowCount(); }

    ContractSheet& sheet_;
    TextGrid& grid_;
    // The lines below spreadFrom_ that took a piece of its payment.
    int spreadFrom_ = 0;
    QVector<int> spreadRows_;
};
