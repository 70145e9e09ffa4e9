/*
 * Keeps the shown customer in memory and signals its changes to the panels. load() reads
 * everything first, then replaces the members and only then emits, so a slot never sees half of
 * one customer and half of another. clear() puts back the empty state the constructor builds and
 * emits the same three signals. The reload methods refresh single lists for the same number, and
 * the pick methods remember which gift or call a later save refers to.
 */
#include "inquiry/inquiry_customer_model.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/contract_sheet.h"

namespace {

// Label and value columns together cover the ten summary columns once each; a column moved in one
// array must be moved in the other.
const int kLabelColumns[4] = {0, 2, 5, 7};
const int kValueColumns[6] = {1, 3, 4, 6, 8, 9};

// One line per summary row, one text per entry of kLabelColumns. The inner spaces are part of the
// captions.
const char* const kLabels[6][4] = {{"판 매 일", "판 매 자", "총 금 액", "수 금 액"},
                                   {"접 수 일", "추가판매자", "초기할인", "할 인 액"},
                                   {"수 금 일", "섭외자", "계 약 금", "잔    액"},
                                   {"수 금 자", "품    명", "할부원금", "추    가"},
                                   {"완 납 일", "추가품명", "할부개월", "연 체 액"},
                                   {"반 입 일", "반반입일", "월 정 액", "일시불금"}};

// The schedule grid's columns (header row 0).
constexpr int kDueColumn = 1, kAmountColumn = 2, kPaidColumn = 5, kSettledColumn = 11;

}  // namespace

InquiryCustomerModel::InquiryCustomerModel(DbConnection& db, QObject* parent) : QObject(parent), db_(db) {
    resetSummary();
    schedule_ = CustomerRecord::EmptySchedule();
    callGrid_ = CallGrid({});
}

void InquiryCustomerModel::resetSummary() {
    summary_ = TextGrid(10, 6);
    for (int r = 0; r < 6; ++r)
        for (int i = 0; i < 4; ++i)
            summary_.setCell(r, kLabelColumns[i], QString::fromUtf8(kLabels[r][i]));
}

bool InquiryCustomerModel::load(const QString& typed) {
    // Nothing is assigned until the customer is found, so a miss or a DbError leaves the previous
    // customer shown.
    std::optional<InquiryCustomer> c = LoadInquiryCustomer(db_, QString(typed).remove('-'));
    if (!c)
        return false;
    record_ = std::move(c->record);
    number_ = record_.number;
    // The rest of the code can count on a trimmed, non-blank office code while a customer is
    // shown.
    officeCode_ = record_.officeCode.trimmed().isEmpty() ? QStringLiteral("0002") : record_.officeCode.trimmed();
    version_ = record_.rowVersion;
    resetSummary();
    for (int row = 0; row < 6; ++row)
        for (int col : kValueColumns)
            summary_.setCell(row, col, record_.sheet.cell(row, col));
    schedule_ = record_.schedule;
    states_ = record_.status;
    gifts_ = std::move(c->gifts);
    calls_ = std::move(c->calls);
    callGrid_ = CallGrid(calls_);
    // A call time belongs to one customer's calls, so the pick must not survive into the next.
    callPicked_ = false;
    pickedCallTime_.clear();
    emit customerChanged(number_);
    emit listsChanged();
    emit callsChanged();
    return true;
}

void InquiryCustomerModel::clear() {
    number_.clear();
    officeCode_.clear();
    record_ = CustomerRecord();
    version_ = 0;
    resetSummary();
    schedule_ = CustomerRecord::EmptySchedule();
    states_.clear();
    gifts_.clear();
    calls_.clear();
    callGrid_ = CallGrid({});
    callPicked_ = false;
    pickedCallTime_.clear();
    emit customerChanged(QString());
    emit listsChanged();
    emit callsChanged();
}

void InquiryCustomerModel::forgetDeleted() {
    // Listeners hear of the deletion while the model still holds the customer. The copy keeps the
    // number intact even if a slot loads or clears the model.
    const QString number = number_;
    emit customerDeleted(number);
    clear();
}

void InquiryCustomerModel::reloadLists() {
    states_ = LoadStates(db_, number_);
    gifts_ = LoadGifts(db_, number_);
    emit listsChanged();
}

void InquiryCustomerModel::reloadCalls() {
    calls_ = LoadCalls(db_, number_);
    callGrid_ = CallGrid(calls_);
    emit callsChanged();
}

QString InquiryCustomerModel::saleDate() const { return summary_.cell(sheet::SaleDate.row, sheet::SaleDate.column); }

QString InquiryCustomerModel::sellerCode() const {
    return summary_.cell(sheet::SellerCode.row, sheet::SellerCode.column);
}

// Sums amounts and payments down to the first line not marked "True". With lines of 100,000, the
// first settled and 30,000 paid on the second, it returns the second's due date and 200,000 -
// 130,000 = 70,000.
std::optional<DueInstalment> InquiryCustomerModel::firstUnpaid() const {
    Won scheduled, paid;
    for (int row = 1; row < schedule_.rowCount(); ++row) {
        scheduled += Won::ParseOrZero(schedule_.cell(row, kAmountColumn));
        paid += Won::ParseOrZero(schedule_.cell(row, kPaidColumn));
        if (schedule_.cell(row, kSettledColumn) != QLatin1String("True"))
            return DueInstalment{schedule_.cell(row, kDueColumn), scheduled - paid};
    }
    return std::nullopt;
}

// The pointer leads into gifts_ and is good only until the list is loaded again or cleared.
const GiftRow* InquiryCustomerModel::pickGift(int row) {
    if (row < 0 || row >= gifts_.size())
        return nullptr;
    pickedGiftDate_ = TextDate(gifts_[row].date);
    emit giftPicked(pickedGiftDate_);
    return &gifts_[row];
}

const InquiryCall* InquiryCustomerModel::pickCall(int row) {
    if (row < 0 || row >= calls_.size())
        return nullptr;
    callPicked_ = true;
    // The full stored time is kept, not the shortened one of the grid. The row counts from 0 in
    // calls_, one less than the row in callGrid_, which has a header.
    pickedCallTime_ = calls_[row].time;
    emit callPickChanged(true);
    return &calls_[row];
}

void InquiryCustomerModel::dropCallPick() {
    callPicked_ = false;
    pickedCallTime_.clear();
    emit callPickChanged(false);
}
