/*
 * Holds the state behind the customer entry screen and tells the view by signals what to repaint.
 * A loaded record is spread over the contract sheet, the schedule and the side grids; user steps
 * are passed to the sheet or to the collection entry, and saving gathers the contract back into a
 * record for the writer. The loaded number and its row version tie these together: they are set
 * when a record is shown, and later writes use them to tell whether the form still names that
 * customer. Methods that need the database return an empty result or leave the data alone when the
 * desk has none.
 */
#include "ledger/customer_entry_model.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "core/write_keys.h"
#include "ledger/courier_list.h"
#include "ledger/customer_numbers.h"
#include "ledger/schedule_grid.h"

namespace {

// The default of two rows is the header plus one blank data row, the shape an empty list has here.
TextGrid HeadedGrid(const QStringList& header, int rows = 2) {
    TextGrid g(int(header.size()), rows);
    g.setHeader(header);
    return g;
}

struct NamedPick {
    SheetCell cell;
    PickTarget target;
};
// Read in both directions: setPickTarget looks up the target of a cell, pickCell the cell of a
// target. A cell added here therefore works for both, provided that neither cell nor target
// appears twice.
const NamedPick kNamedPicks[] = {{sheet::CollectorName, PickTarget::Collector},
                                 {sheet::SellerName, PickTarget::Seller},
                                 {sheet::ExtraSeller, PickTarget::ExtraSeller},
                                 {sheet::CanvasserName, PickTarget::Canvasser},
                                 {sheet::ProductName, PickTarget::Product},
                                 {sheet::ExtraProduct, PickTarget::ExtraProduct}};

}  // namespace

CustomerEntryModel::CustomerEntryModel(Desk desk, QObject* parent)
    : QObject(parent), desk_(std::move(desk)), schedule_(CustomerRecord::EmptySchedule()) {
    // The comparison values of a contract that was never loaded: no receipt date and zero amounts.
    // takeContract replaces them with those of the record.
    entry_.ContractBefore = {QString(), "0", "0", "0", "0", "0"};
    jepum_ = HeadedGrid({"코드", "품  명", "금 액", "제조회사", "일시불"});
    hth_ = courier::EmptyList();
    modify_ = modlog::HistoryGrid({});
}

bool CustomerEntryModel::gradeIn(std::initializer_list<int> grades) const {
    for (int g : grades)
        if (g == desk_.grade)
            return true;
    return false;
}

QVector<CompanyProfile> CustomerEntryModel::ownCompanies() const {
    return desk_.db ? LoadCompanyProfiles(*desk_.db, CompanyOrder::AsStored) : QVector<CompanyProfile>();
}

// ===================================================================== the customer

std::optional<qint64> CustomerEntryModel::versionForWrite(const QString& numberOnForm) const {
    // Three outcomes: no value when no record's version is held, -1 when the form's number is not
    // the loaded one, and otherwise the loaded version. The -1 keeps the version of the customer
    // on screen from being sent along with a number typed over it.
    if (!rowVersion_)
        return std::nullopt;
    if (StoredCustomerNumber(numberOnForm) != loadedNumber_)
        return -1;
    return rowVersion_;
}

std::optional<CustomerRecord> CustomerEntryModel::findCustomer(const QString& number, bool checkNumberFirst) {
    if (!desk_.db)
        return std::nullopt;
    // With the check, an unknown number ends here without a record being read. fromOldData_ is set
    // once the number is found, even if the load after it yields no record, and nothing in this
    // method resets it.
    if (checkNumberFirst) {
        if (!CustomerNumbers(*desk_.db).find(number))
            return std::nullopt;
        fromOldData_ = true;
    }
    return LoadCustomerRecord(*desk_.db, number);
}

void CustomerEntryModel::showRecord(const CustomerRecord& r) {
    // The clear has to come first: it writes the captions and defaults, and takeContract then
    // overwrites the value columns only. The signals wait until the sheet, schedule, version and
    // side grids all belong to the same record, so a slot never reads a mixture of two customers.
    sheet_.clear();
    takeContract(r);
    entry_.feeTotal = r.fee;
    rowVersion_ = r.number.isEmpty() ? std::nullopt : std::optional<qint64>(r.rowVersion);
    loadedNumber_ = r.number;
    // The row count is the entries plus the header but at least 2: no entries give a header and a
    // blank row, three entries give 4 rows.
    sangse_ = HeadedGrid({"", "작업일자", "작 업 상 황 판"}, qMax(2, int(r.status.size()) + 1));
    for (int i = 0; i < r.status.size(); ++i)
        sangse_.setRow(i + 1, {QString::number(i + 1), r.status[i].date, r.status[i].text});
    calls_ = CallListGrid(r.calls);
    presents_ = HeadedGrid({"No", "발송일", "품목", "수량", "비     고"}, qMax(2, int(r.presents.size()) + 1));
    for (int i = 0; i < r.presents.size(); ++i) {
        const PresentRow& p = r.presents[i];
        presents_.setRow(i + 1, {QString::number(i + 1), p.date, p.item, p.quantity, p.note});
    }
    emit customerChanged();
    emit changed();
}

void CustomerEntryModel::clearCustomer() {
    // Must be read before showRecord, which replaces loadedNumber_ with the empty record's number.
    // An empty loadedNumber_ means the contract on the sheet belongs to no loaded customer, so it
    // survives the clearing.
    const bool keepContract = loadedNumber_.isEmpty();
    // Copies, because showRecord overwrites both the cells and txtBI. The schedule is not saved,
    // so it is replaced in either case.
    const TextGrid cells = sheet_.grid();
    const QString returned = sheet_.txtBI;
    showRecord(CustomerRecord());
    if (keepContract) {
        sheet_.grid() = cells;
        sheet_.txtBI = returned;
        // The seller and canvasser are not carried over with the kept contract. Name and code are
        // emptied together so that no code remains without its name.
        for (SheetCell c : {sheet::SellerName, sheet::SellerCode, sheet::CanvasserName, sheet::CanvasserCode})
            sheet_.setText(c, QString());
    } else {
        // showRecord has just written the empty record's values over the defaults; clearing again
        // brings back 잔액 "0" and today's 접수일.
        sheet_.clear();
    }
    // showRecord already signalled while the sheet still held the empty record, so the view needs
    // this second signal to see the final cells.
    emit changed();
}

void CustomerEntryModel::clearContract() {
    sheet_.clear();
    emit changed();
}

void CustomerEntryModel::startNewCustomer() {
    // Without a loaded number a following clearCustomer keeps the contract. Dropping the key makes
    // the next saveNew draw a fresh one instead of reusing that of an earlier attempt.
    loadedNumber_.clear();
    saveKey_.clear();
    setMode(Mode::New);
}

void CustomerEntryModel::setMode(Mode m) {
    mode_ = m;
    // Only a change to Existing drops the key; other changes keep it for a save that is still to
    // be repeated.
    if (m == Mode::Existing)
        saveKey_.clear();
    emit modeChanged(m);
}

bool CustomerEntryModel::stepCursor(bool byName, int direction, const QString& numberOnForm) {
    CustomerCursor* c = cursor(byName);
    if (!c)
        return false;
    const auto stepped = StepCustomerCursor(*c, numberOnForm, direction);
    if (!stepped)
        return false;
    // Moves the cursor and takes over the office code of the customer it reached, but loads no
    // record. On a failed step the previous office code stays.
    customerOfficeCode_ = stepped->officeCode;
    return true;
}

void CustomerEntryModel::refreshSharedCursors() {
    if (desk_.db && desk_.byNumber && desk_.byName)
        RefreshCustomerCursors(*desk_.db, *desk_.byNumber, *desk_.byName, loadedNumber_);
}

void CustomerEntryModel::takeContract(const CustomerRecord& r) {
    // Copies the value columns only, so the captions written by the sheet's clear() stay in place.
    for (int row = 0; row < 6; ++row)
        for (int col : sheet::ValueColumns)
            sheet_.grid().setCell(row, col, r.sheet.cell(row, col));
    sheet_.txtBI = r.returnedAmount;
    schedule_ = r.schedule;
    // The assignment above also brought the record's own header, so the entry screen's header is
    // set again after it.
    schedule_.setHeader(sched::EntryHeader());
    // The starting point for later comparisons: fillContract hands these values to the writer
    // unchanged, however much the sheet is edited in between.
    entry_.ContractBefore = {r.contractBefore.receiptDate, r.contractBefore.total, r.contractBefore.downPayment,
                             r.contractBefore.months,      r.contractBefore.monthly, r.contractBefore.balance};
}

// ===================================================================== the contract sheet

SheetStep CustomerEntryModel::sheetEnter(SheetCell c, const LedgerAsker& ask) {
    // The step works directly on schedule_, so sheet and schedule may both have changed by the
    // time the signal goes out. A refused step is signalled as well.
    const SheetStep step = sheet_.enter(c, schedule_, ask);
    emit changed();
    return step;
}

SheetStep CustomerEntryModel::sheetLeave(SheetCell c) {
    const SheetStep step = sheet_.leave(c, schedule_);
    // Losing the focus is frequent, so the view is told only when the schedule changed or there is
    // a message to show.
    if (step.scheduleChanged || !step.result.message.isEmpty())
        emit changed();
    return step;
}

SheetStep CustomerEntryModel::sheetArrow(SheetCell c, bool down, bool up) {
    // Down wins if both flags are set; neither flag means the Right key.
    const SheetStep step = down ? sheet_.keyDown(c, schedule_) : up ? sheet_.keyUp(c, schedule_)
                                                                    : sheet_.keyRight(c, schedule_);
    emit changed();
    return step;
}

SheetStep CustomerEntryModel::sheetDatePicked(SheetCell c, const QDate& d) {
    const SheetStep step = sheet_.datePicked(c, d, schedule_);
    emit changed();
    return step;
}

void CustomerEntryModel::pickSeller(const QString& code, const QString& name) {
    // Name and code are written as a pair, since the sheet shows the name while the code
    // identifies the person.
    sheet_.setText(sheet::SellerName, name);
    sheet_.setText(sheet::SellerCode, code);
    emit contractChanged();
}

void CustomerEntryModel::pickCollector(const QString& code, const QString& name) {
    sheet_.setText(sheet::CollectorName, name);
    sheet_.setText(sheet::CollectorCode, code);
    emit contractChanged();
}

void CustomerEntryModel::pickCanvasser(const QString& code, const QString& name) {
    sheet_.setText(sheet::CanvasserName, name);
    sheet_.setText(sheet::CanvasserCode, code);
    emit contractChanged();
}

void CustomerEntryModel::pickProduct(const ProductRow& p) {
    sheet_.setText(sheet::ProductName, p.name);
    sheet_.setText(sheet::ProductCode, p.code);
    // Replaces both amounts, whereas addExtraProductAmounts adds to them. The principal, monthly
    // amount and balance are not recalculated here; that is left to the sheet's own steps.
    sheet_.setText(sheet::Total, Won(p.price).text());
    sheet_.setText(sheet::LumpSum, Won(p.lumpSum).text());
    emit contractChanged();
}

bool CustomerEntryModel::addExtraProductAmounts(const ProductRow& p) {
    for (SheetCell c : {sheet::Total, sheet::LumpSum})
        if (sheet_.text(c).trimmed().isEmpty())
            sheet_.setText(c, "0");
    // Both cells are parsed before either is written, so one unreadable amount leaves both sums as
    // they were. With 300000 in 총금액 and an empty 일시불금, a product of 50000 and 40000 gives 350000
    // and 40000.
    const auto total = Won::Parse(sheet_.text(sheet::Total), Won::Empty::Zero);
    const auto lump = Won::Parse(sheet_.text(sheet::LumpSum), Won::Empty::Zero);
    const bool amounts = total && lump;
    if (amounts) {
        sheet_.setText(sheet::Total, (*total + Won(p.price)).text());
        sheet_.setText(sheet::LumpSum, (*lump + Won(p.lumpSum)).text());
    }
    // Sent even when the result is false, because an empty cell may already have been filled with
    // "0".
    emit contractChanged();
    return amounts;
}

std::optional<SheetStep> CustomerEntryModel::removeExtraProduct(const QString& code, const LedgerAsker& ask) {
    if (code.isEmpty() || !desk_.db)
        return std::nullopt;
    // No value tells the caller that nothing was taken off, as for a code without a product. A
    // refusal by the sheet comes back as a step with its message instead.
    const auto prices = ContractSheet::ReadProductPrices(*desk_.db, code);
    if (!prices)
        return std::nullopt;
    const SheetStep step = sheet_.removeProductAmounts(prices->first, prices->second, schedule_, ask);
    emit changed();
    return step;
}

// ===================================================================== the schedule

EntryStep CustomerEntryModel::startCollection() {
    const EntryStep step = entry_.start();
    emit changed();
    return step;
}

EntryStep CustomerEntryModel::confirmScheduleCell(int row, int column) {
    if (!desk_.db)
        return {};
    const EntryStep step = entry_.confirm(row, column, *desk_.db);
    emit changed();
    return step;
}

EntryStep CustomerEntryModel::scheduleCollectorPicked(int row, const QString& code, const QString& name) {
    const EntryStep step = entry_.collectorPicked(row, code, name);
    emit changed();
    return step;
}

EntryStep CustomerEntryModel::scheduleDatePicked(int row, int column, const QDate& d) {
    const EntryStep step = entry_.datePicked(row, column, d);
    emit changed();
    return step;
}

void CustomerEntryModel::clearPaymentMarks(int row) {
    entry_.clearPaymentMarks(row);
    emit changed();
}

void CustomerEntryModel::setPaidMark(int row, bool paid) {
    entry_.setPaidMark(row, paid);
    emit scheduleChanged();
}

bool CustomerEntryModel::paidMark(int row) const {
    return row >= 0 && row < schedule_.rowCount() && sched::IsTrue(schedule_.cell(row, sched::PaidMark));
}

Result CustomerEntryModel::computeOverdue() {
    const Result r = entry_.ComputeOverdue();
    emit changed();
    return r;
}

CustomerEntryModel::ScheduleSave CustomerEntryModel::saveSchedule(const QString& prefix, const QString& sequence,
                                                                  const QString& customerName,
                                                                  const QString& regOffice) {
    ScheduleSave s;
    s.regOffice = regOffice;
    // Nothing is written in this case, and the caller gets its own regOffice back.
    if (!desk_.db || !collectionAllowed())
        return s;
    CollectionEntry::SaveInput in;
    in.firstNumber = prefix;
    in.lastNumber = sequence;
    in.customerName = customerName;
    in.regOffice = regOffice;
    in.officeCode = desk_.officeCode;
    in.customerOfficeCode = customerOfficeCode_;
    // Built from the number on the form, not the loaded one, so a number typed over the customer
    // on screen yields -1.
    in.seenVersion = versionForWrite(prefix + sequence);
    CollectionEntry::SaveOutput out;
    s.result = entry_.save(*desk_.db, in, &out);
    // Taken over only on success. The next save then sends the version this one produced, while a
    // failed save leaves the version last seen in place.
    if (s.result.ok()) {
        s.regOffice = out.regOffice;
        customerOfficeCode_ = out.customerOfficeCode;
        rowVersion_ = out.rowVersion;
    }
    emit changed();
    return s;
}

// ===================================================================== saving the customer

void CustomerEntryModel::fillContract(CustomerRecord& r) const {
    // The reverse of takeContract: writes the current sheet and schedule into the record and
    // leaves its personal data to the caller.
    r.returnedAmount = sheet_.txtBI;
    // Becomes 0 when no record's version is held; the -1 for a different number passes through
    // unchanged.
    r.rowVersion = versionForWrite(r.number).value_or(0);
    r.sheet = sheet_.grid();
    r.schedule = schedule_;
    const ContractValues& b = entry_.ContractBefore;
    r.contractBefore = {b.receiptDate, b.total, b.downPayment, b.months, b.monthly, b.balance};
}

void CustomerEntryModel::takeWritten(const CustomerRecord& r) {
    // Makes the written record the new state, so the comparison values and the version now
    // describe what was saved. The side grids and loadedNumber_ are not touched.
    takeContract(r);
    entry_.feeTotal = r.fee;
    rowVersion_ = r.rowVersion;
    emit changed();
}

SaveNewOutcome CustomerEntryModel::saveNew(CustomerRecord form, EntryContext context) {
    if (!desk_.db)
        return {};
    // The key is drawn once and kept until a save succeeds, so repeating a failed attempt presents
    // the same key and can be recognised as the same save.
    if (saveKey_.isEmpty())
        saveKey_ = NewWriteKey();
    context.saveKey = saveKey_;
    // These fields come from the model and override whatever the caller put into the context.
    context.customerOffice = customerOfficeCode_;
    context.fullModify = contractEditable();
    const SaveNewOutcome o = CustomerWriter(*desk_.db).SaveNew(form, context, &hth_);
    if (o.ok())
        saveKey_.clear();
    // On this path the save completed a customer of the courier list. The list is signalled
    // whatever the outcome of the modification, but the form is taken over only if that part
    // succeeded.
    if (o.value.path == SaveNewDone::Path::CourierModified) {
        emit courierListChanged();
        if (o.value.modify.ok())
            takeWritten(form);
        return o;
    }
    if (o.ok())
        takeWritten(form);
    return o;
}

ModifyOutcome CustomerEntryModel::modify(CustomerRecord form, const EntryContext& context) {
    if (!desk_.db)
        return {};
    EntryContext c = context;
    c.customerOffice = customerOfficeCode_;
    c.fullModify = contractEditable();
    const ModifyOutcome o = CustomerWriter(*desk_.db).Modify(form, c, &hth_);
    // Checked before the overall outcome, so the list is repainted even if the result is not ok.
    if (o.value.courierRowRemoved > 0)
        emit courierListChanged();
    if (o.ok())
        takeWritten(form);
    return o;
}

Result CustomerEntryModel::remove(const QString& prefix, const QString& sequence, const LedgerAsker& ask) {
    if (!desk_.db)
        return {};
    // Brought to the stored form because loadedNumber_ is held that way; comparing the typed text
    // directly could report a difference that is only one of notation.
    const QString typed = StoredCustomerNumber(prefix + sequence);
    // Another customer is on screen than the number names (typed over it and
    // not loaded): the question names no customer, so the user would answer
    // it for the one on screen.
    if (!loadedNumber_.isEmpty() && typed != loadedNumber_)
        return Result::refused(QString("화면의 고객은 %1 입니다.\r\n고객번호 %2 의 고객을 불러온 뒤 삭제하십시오.")
                                         .arg(DisplayCustomerNumber(loadedNumber_), DisplayCustomerNumber(typed)),
                                     NoticeCaption());
    const Result r = CustomerWriter(*desk_.db).Delete(prefix, sequence, ask);
    if (r.ok())
        refreshSharedCursors();   // the deleted customer stays on view
    return r;
}

// ===================================================================== the side tabs

CallSaveOutcome CustomerEntryModel::saveCall(CallEntry e, const LedgerAsker& ask) {
    if (!desk_.db)
        return {};
    e.officeCode = desk_.officeCode;
    e.seenVersion = versionForWrite(e.customerNumber).value_or(0);
    const CallSaveOutcome o = CallLog(*desk_.db).Save(e, ask);
    // No call action took place, so the version and the list stay as they are.
    if (o.value.action == CallSaved::Action::Nothing)
        return o;
    // Taken over before the StateOnly return: that action skips the list but still brings a row
    // version, which the next write has to send.
    rowVersion_ = o.value.rowVersion;
    if (o.value.action == CallSaved::Action::StateOnly)
        return o;
    calls_ = CallListGrid(o.value.calls);
    emit callsChanged();
    return o;
}

void CustomerEntryModel::clearHistory() {
    modify_ = modlog::HistoryGrid({});
    emit historyChanged();
}

void CustomerEntryModel::searchHistory(const HistoryFilter& f) {
    if (!desk_.db)
        return;
    try {
        // The grid is assigned only after the search has returned, so a database error leaves the
        // previous result on view. The signal is sent in that case too, and the error goes on to
        // the caller.
        modify_ = modlog::HistoryGrid(modlog::Search(*desk_.db, f));
    } catch (const DbError&) {
        emit historyChanged();
        throw;
    }
    emit historyChanged();
}

void CustomerEntryModel::loadCourierList() {
    if (!desk_.db)
        return;
    try {
        hth_ = courier::LoadList(*desk_.db);
    } catch (const DbError&) {
        // Unlike the history search, a failed load empties the list, so no rows from an earlier
        // load remain to be picked.
        clearCourierList();
        throw;
    }
    emit courierListChanged();
}

void CustomerEntryModel::clearCourierList() {
    hth_ = courier::EmptyList();
    emit courierListChanged();
}

std::optional<CustomerRecord> CustomerEntryModel::courierRowCustomer(int row) {
    if (!desk_.db)
        return std::nullopt;
    // The whole stored row: completing it rewrites every column.
    return courier::LoadRowCustomer(*desk_.db, hth_, row);
}

void CustomerEntryModel::searchNumbers(const QString& prefix) {
    // Reset before any of the exits below, so an empty prefix, a missing database and a failed
    // search all leave a blank grid, not the previous hits.
    gogaek_ = HeadedGrid({"No", "고객번호", "고객명", "주민번호", "세대주", "직장명", "휴대폰", "주소", "사업장코드",
                          "총금액", "DB"});
    if (prefix.isEmpty() || !desk_.db) {
        emit numberSearchChanged();
        return;
    }
    QVector<NumberSearchRow> rows;
    try {
        rows = CustomerNumbers(*desk_.db).searchByPrefix(prefix);
    } catch (const DbError&) {
        emit numberSearchChanged();
        throw;
    }
    gogaek_.setRowCount(qMax(2, int(rows.size()) + 1));
    for (int i = 0; i < rows.size(); ++i) {
        const NumberSearchRow& r = rows[i];
        // The closing "Old" is what numberSearchPick tests to report a hit as stored; change the
        // text in both places.
        gogaek_.setRow(i + 1, {QString::number(i + 1), DisplayCustomerNumber(r.number), r.name,
                               DisplayResidentNumber(r.resident), r.head, r.workplace, r.mobile, r.address,
                               r.officeCode, Won(r.total).padded(10), "Old"});
    }
    emit numberSearchChanged();
}

std::optional<CustomerEntryModel::SearchPick> CustomerEntryModel::numberSearchPick(int row) const {
    if (row < 0 || row >= gogaek_.rowCount())
        return std::nullopt;
    SearchPick p;
    p.number = gogaek_.cell(row, SearchNumberColumn);
    // The blank row of an empty result has no number and so is no pick.
    if (p.number.isEmpty())
        return std::nullopt;
    p.officeCode = gogaek_.cell(row, SearchOfficeColumn).trimmed();
    p.stored = gogaek_.cell(row, SearchSourceColumn) == "Old";
    return p;
}

const QVector<ProductRow>& CustomerEntryModel::searchProducts(const QString& text, bool padded) {
    // Without a database the result of the last search is returned unchanged and no signal is
    // sent.
    if (!desk_.db)
        return products_;
    products_ = PickLists(*desk_.db).productsByName(text);
    TextGrid& g = jepum_;
    // This grid is resized, not rebuilt, so every data row is blanked before filling; otherwise a
    // shorter result could leave old texts behind. Product i stands in row i + 1, and with no
    // product row 1 stays blank.
    g.setRowCount(qMax(2, int(products_.size()) + 1));
    for (int r = 1; r < g.rowCount(); ++r)
        g.setRow(r, QStringList(5, QString()));
    for (int i = 0; i < products_.size(); ++i) {
        const ProductRow& p = products_[i];
        const Won a(p.price), l(p.lumpSum);
        g.setRow(i + 1, {p.code, p.name, padded ? a.padded(10) : a.text(), p.maker, padded ? l.padded(10) : l.text()});
    }
    emit productsChanged();
    // A reference to the member: the next search replaces its contents, so a caller that needs the
    // rows longer must copy them.
    return products_;
}

// ===================================================================== picks

void CustomerEntryModel::setPickTarget(SheetCell cell) {
    pickCell_ = cell;
    // The general target is the default, and the table overrides it for the cells with a target of
    // their own. pickCell_ is recorded in both cases.
    pickTarget_ = PickTarget::SheetCell;
    for (const NamedPick& n : kNamedPicks)
        if (n.cell == cell)
            pickTarget_ = n.target;
}

SheetCell CustomerEntryModel::pickCell() const {
    // The table is asked first, so a named target always leads to its own cell; pickCell_ counts
    // only for targets the table does not list.
    for (const NamedPick& n : kNamedPicks)
        if (n.target == pickTarget_)
            return n.cell;
    return pickCell_;
}
