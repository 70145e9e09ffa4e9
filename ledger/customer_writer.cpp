#include "ledger/customer_writer.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "core/write_keys.h"
#include "ledger/contract_sheet.h"
#include "ledger/courier_list.h"
#include "ledger/customer_totals.h"
#include "ledger/modification_log.h"
#include "ledger/schedule_engine.h"
#include "ledger/schedule_grid.h"

#include <QDateTime>
#include <tuple>

using namespace sheet;

namespace {

// The advisory locks of customer-number prefixes (PostgreSQL): a number of
// its own beside the prefix's hash.
constexpr int kNumberLockSpace = 0x76617601;

// A value of the form that is not what its cell needs (thrown as a
// LedgerInputError before anything is written, like a bad schedule cell)
// refuses the save.
Result notSaved(const LedgerInputError& e) {
    return Result::refused(e.text() + " 저장하지 않았습니다.", NoticeCaption());
}

// The record keeps the contract sheet's value cells as cell(row, column).
const QString& cellText(const TextGrid& s, SheetCell c) { return s.cell(c.row, c.column); }
void setCellText(TextGrid& s, SheetCell c, const QString& text) { s.setCell(c.row, c.column, text); }
bool cellEmpty(const TextGrid& s, SheetCell c) { return cellText(s, c).trimmed().isEmpty(); }
QVariant cellCode(const TextGrid& s, SheetCell c) { return TextParam(cellText(s, c).trimmed()); }

// A date cell: empty → Null, "yyyy-mm-dd" (or typed digits) → the date.
QVariant sheetDate(const TextGrid& s, SheetCell c) {
    const QString text = cellText(s, c).trimmed();
    if (text.isEmpty())
        return DateParam(QDate());
    const QDate d = TextDate(NormalizeDate(text));
    if (!d.isValid())
        throw LedgerInputError(QString("%1 칸의 \"%2\"은(는) 날짜가 아닙니다.").arg(SheetCaption(c), text));
    return DateParam(d);
}

// Sheet amounts in the messages of a save name their caption as shown.
qint64 sheetAmount(const TextGrid& s, SheetCell c) { return SheetAmount(s, c, SheetCaption); }

using Columns = QVector<QPair<QString, QVariant>>;

// The personal data as the 고객 columns hold them: the name, the workplace,
// the addresses with their postal codes and phones, the other ways to reach
// the customer and the marks.  A save and every modify write them alike.
Columns personalColumns(const CustomerRecord& f, const EntryContext& c) {
    Columns cols = {
        {"고객명", TextParam(f.name.trimmed())},
        {"사업장코드", TextParam(c.registeredOffice)},
        {"주민번호", TextParam(f.residentFront + f.residentBack)},
    };
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        cols.append({"주소" + n, TextParam(f.address[i])});
        cols.append({"주소" + n + "우편", TextParam(f.zipcode[i])});
        cols.append({"주소" + n + "전화DD", TextParam(f.areaCode[i])});
        cols.append({"주소" + n + "전화", TextParam(f.phone[i])});
    }
    cols.append({{"휴대폰", TextParam(f.mobile)},
                 {"삐삐", TextParam(f.mobile2)},
                 {"세대주", TextParam(f.head)},
                 {"직장명", TextParam(f.workplace)},
                 {"우송지", TextParam(f.mailTo)},
                 {"법처리", f.legal},
                 {"보류", QString(f.noDiscountSlip ? "1" : "0") + (f.holdMailings ? "1" : "0")},
                 {"참고", TextParam(f.note)},
                 {"섭외자코드", cellCode(f.sheet, CanvasserCode)},
                 {"납부자번호", TextParam(f.payerNumber)},
                 {"등기번호", TextParam(f.registeredMail)},
                 {"업무처리", QString::number(f.work)},
                 {"신용조회", f.credit}});
    return cols;
}

// The contract from the sheet, as a save and a full modify write it, with
// its amounts as read once (`k`); the totals go by their own statement.  A
// contract date cell left empty is not written (a modify keeps the stored
// date; a save refuses it earlier).
Columns contractColumns(const CustomerRecord& f, const ContractAmounts& k) {
    const TextGrid& s = f.sheet;
    const bool returned = !cellEmpty(s, ReturnDate);
    Columns cols;
    for (SheetCell date : {SaleDate, ReceiptDate, CollectionDay})
        if (!cellEmpty(s, date))
            cols.append({date == SaleDate ? "판매일" : date == ReceiptDate ? "접수일" : "수금일", sheetDate(s, date)});
    cols.append({{"반입일", returned ? sheetDate(s, ReturnDate) : DateParam(QDate())},
                 {"반입액", returned ? QVariant(k.returned) : QVariant(0)},
                 {"반입수량", returned ? QVariant(1) : QVariant(QMetaType::fromType<int>())},
                 {"반반입일", sheetDate(s, PartialReturnDate)},
                 {"반반입액", k.partialReturn},
                 {"품명코드", cellCode(s, ProductCode)},
                 {"판매자코드", cellCode(s, SellerCode)},
                 {"수금자코드", cellCode(s, CollectorCode)},
                 {"총금액", k.total},
                 {"계약금", k.downPayment},
                 {"개월", sheetAmount(s, Months)},
                 {"월정액", sheetAmount(s, Monthly)},
                 {"월정액2", k.initialDiscount},
                 {"일시불", sheetAmount(s, LumpSum)},
                 {"연체액", sheetAmount(s, Overdue)},
                 {"추가담당", QString(f.extraSellers.isEmpty() ? "0" : "1")}});
    return cols;
}

// A schedule line that carries nothing: no date, no amount, no collector,
// no mark.  The empty line of a new grid is one; it is not written.
bool isBlankLine(const TextGrid& g, int r) {
    using namespace sched;
    for (int c : {Due, PaidDate, PostDate, sched::CollectorCode})
        if (!g.cell(r, c).trimmed().isEmpty())
            return false;
    for (int c : {Amount, Paid, Discount, Extra, Fee}) {
        const auto amount = Won::Parse(g.cell(r, c), Won::Empty::Zero);
        if (!amount || !amount->isZero())
            return false;
    }
    for (int c : {PaidMark, Closed})
        if (g.cell(r, c).trimmed() == sched::TrueText())
            return false;
    return g.cell(r, No).trimmed().isEmpty() || g.cell(r, No).trimmed() == "0";
}

// The lines to write and their rows in the screen's grid.
TextGrid compactSchedule(const TextGrid& schedule, QVector<int>* rows) {
    TextGrid out(sched::ColumnCount, 1);
    if (schedule.rowCount() > 0)
        out.setRow(0, schedule.row(0));
    for (int r = 1; r < schedule.rowCount(); ++r) {
        if (isBlankLine(schedule, r))
            continue;
        out.setRowCount(out.rowCount() + 1);
        out.setRow(out.rowCount() - 1, schedule.row(r));
        rows->append(r);
    }
    return out;
}

// Empty amount cells of the written lines become "0" and empty marks
// "False", on screen too.
void fillWrittenLines(TextGrid& schedule) {
    QVector<int> rows;
    TextGrid lines = compactSchedule(schedule, &rows);
    ScheduleEngine::FillEmptyCells(lines, 1);
    for (int i = 0; i < rows.size(); ++i)
        schedule.setRow(rows[i], lines.row(i + 1));
}

QString nowTime() { return Now().time().toString("HH:mm:ss"); }

Result prefixFull() {
    return Result::refused("고객번호 앞 3자리의 숫자를 다른 것으로 바꾸십시오", "고객번호 초과");
}

}  // namespace

// ------------------------------------------------------------------ helpers

// SQLite: the transaction holds the write lock from its start already.
void CustomerWriter::lockPrefix(const QString& prefix) {
    if (!db_.isPostgres())
        return;
    Query q(db_);
    q.sql("select pg_advisory_xact_lock(:space, hashtext(:prefix))")
        .bind("space", kNumberLockSpace)
        .bind("prefix", prefix)
        .open();
}

bool CustomerWriter::exists(const QString& number) {
    Query q(db_);
    q.sql("select 고객번호 from 고객 where 고객번호 = :no").bind("no", number).open();
    return !q.isEmpty();
}

void CustomerWriter::insertCustomer(const CustomerRecord& f, const EntryContext& c, const QString& number,
                                    bool newCall, const ContractAmounts& contract) {
    Columns values = {{"고객번호", number}};
    values.append(personalColumns(f, c));
    values.append(contractColumns(f, contract));
    // what a new customer starts with
    values.append({{"통화결과", QString("0")},
                   {"재발송", 0},
                   {"할부F", 0},
                   {"할부T", 0},
                   {"신규전화여부", QString(newCall ? "2" : "0")},
                   {"수당지급여부", QString("0")},
                   {"납부잔액", 0},
                   {"카드출력", 0},
                   {"연체일", 0}});
    QStringList cols, marks;
    for (int i = 0; i < values.size(); ++i) {
        cols << values[i].first;
        marks << QString(":v%1").arg(i);
    }
    Query q(db_);
    q.sql("insert into 고객 (" + cols.join(", ") + ") values (" + marks.join(", ") + ")");
    for (int i = 0; i < values.size(); ++i)
        q.bind(QString("v%1").arg(i), values[i].second);
    q.exec();
}

void CustomerWriter::replaceExtras(const CustomerRecord& f, const QString& number, const QString& office,
                                   bool deleteFirst) {
    Query q(db_);
    step("추가품목");
    if (deleteFirst)
        q.sql("delete from 추가품목 where 고객번호 = :no").bind("no", number).exec();
    for (const ExtraItem& p : f.extraProducts)
        q.sql("insert into 추가품목 (고객번호, 품목명, 품명코드, 사업장코드) values (:no, :name, :code, :office)")
            .bind("no", number)
            .bind("name", TextParam(p.name))
            .bind("code", TextParam(p.code))
            .bind("office", TextParam(office))
            .exec();
    step("추가담당");
    if (deleteFirst)
        q.sql("delete from 추가담당 where 고객번호 = :no").bind("no", number).exec();
    for (const ExtraItem& a : f.extraSellers)
        q.sql("insert into 추가담당 (사업장코드, 고객번호, 담당코드) values (:office, :no, :code)")
            .bind("office", TextParam(office))
            .bind("no", number)
            .bind("code", TextParam(a.code))
            .exec();
}

// The lines of the form's schedule that a write stores, the form's contract
// and the customer's totals from them.  Throws LedgerInputError.
CustomerWriter::Written CustomerWriter::Lines(const CustomerRecord& f) {
    QVector<int> rows;
    Written w;
    w.lines = ScheduleEngine::ReadLines(compactSchedule(f.schedule, &rows), 1);
    w.contract = SheetContract(f.sheet, f.returnedAmount, SheetCaption);
    w.totals = ComputeCustomerTotals(w.lines, w.contract);
    return w;
}

// The schedule goes through the schedule engine's row writer, the one the
// engine's own save uses: every line with its payment and posting dates;
// lines that carry nothing (the empty line of a new grid) are left out.
// The totals go by the one statement that writes them, over the row
// version this write left.
void CustomerWriter::writeSchedule(const Written& w, const QString& number, const QString& office, qint64 version) {
    step("고객할부");
    ScheduleEngine::ReplaceRows(db_, number, office, w.lines);
    if (!WriteCustomerTotals(db_, number, w.totals, version, false))
        throw DbError("고객 " + number + " 의 합계를 쓰지 못했습니다.");
}

TextGrid CustomerWriter::ReadScheduleGrid(DbConnection& db, const QString& number) {
    Query q(db);
    OpenScheduleLines(q, StoredCustomerNumber(number));
    return ScheduleGridOf(q, [](qint64 v) { return Won(v).padded(14); });
}

// ------------------------------------------------------------------ save new

SaveNewOutcome CustomerWriter::SaveNew(CustomerRecord& form, const EntryContext& c, TextGrid* courierList) {
    SaveNewOutcome out;
    const QString prefix = c.prefix.trimmed(), sequence = c.sequence.trimmed();
    if (prefix.isEmpty() || sequence.isEmpty()) {
        out = Result::refused("고객번호가 비어 있습니다", NoticeCaption());
        return out;
    }
    QString number = prefix + sequence;
    const bool proposed = !c.proposedSequence.trimmed().isEmpty() && c.proposedSequence.trimmed() == sequence;
    QString movedFrom;
    // A save repeated after its answer was lost: the customer it stored, by
    // its key, is reported instead of being saved a second time.
    auto savedBefore = [&](const QString& savedNumber, const QString& notice) {
        out.value.path = SaveNewDone::Path::Inserted;
        out.value.savedNumber = savedNumber;
        out = DoneWithNotice(notice, NoticeCaption());
        try {
            out.value.next = CustomerNumbers(db_).propose(prefix);
        } catch (const DbError&) {
        }
        return out;
    };
    auto customerName = [](const QString& n) { return QString("고객 %1").arg(DisplayCustomerNumber(n)); };
    try {
        if (!c.saveKey.isEmpty())
            if (const auto found = FindWriteKey(db_, c.saveKey))
                return savedBefore(found->customerNo, AlreadyStoredText(customerName(found->customerNo)));
        if (exists(number)) {
            const int row = courierList ? courier::FindRow(*courierList, number) : -1;
            if (row > 0) {
                out.value.path = SaveNewDone::Path::CourierModified;
                out.value.modify = Modify(form, c, courierList);
                out = static_cast<const Result&>(out.value.modify);
                out.value.savedNumber = number;
                return out;
            }
            if (!proposed) {
                out = Result::refused("이미 등록된 고객번호입니다", NoticeCaption());
                return out;
            }
            // The proposal was taken by another desk: the next free number.
            const NumberProposal p = CustomerNumbers(db_).propose(prefix);
            if (p.prefixFull || p.sequence.isEmpty()) {
                out = prefixFull();
                return out;
            }
            movedFrom = number;
            number = prefix + p.sequence;
        }
    } catch (const DbError& e) {
        out = ServerRefused("고객을 저장하지 못했습니다", e.message());
        return out;
    }
    if (c.registeredOffice.trimmed().isEmpty()) {
        out = Result::refused("자사가 선택되지 않았습니다", NoticeCaption());
        out.value.focus = SaveNewDone::Focus::Office;
        return out;
    }
    const TextGrid& s = form.sheet;
    if (cellEmpty(s, SaleDate)) {
        out = Result::refused("판매일이 비어 있습니다", NoticeCaption());
        return out;
    }
    if (cellEmpty(s, ReceiptDate)) {
        out = Result::refused("접수일이 비어 있습니다", NoticeCaption());
        return out;
    }
    if (cellEmpty(s, CollectionDay)) {
        out = Result::refused("수금일 비어 있습니다", NoticeCaption());
        return out;
    }

    // The values as written: empty discount, deposit and running amounts are 0.
    CustomerRecord f = form;
    const bool newCall = cellText(f.sheet, Balance) == "0";
    for (SheetCell zero : {InitialDiscount, DownPayment, Discounts, Balance, Overdue})
        if (cellEmpty(f.sheet, zero))
            setCellText(f.sheet, zero, "0");
    Written written;
    try {
        written = Lines(f);
    } catch (const LedgerInputError& e) {
        out = notSaved(e);
        return out;
    }

    // New numbers under one prefix are given out one desk at a time: the
    // save holds the prefix's lock from the check of a proposed number to
    // its commit.  A desk that inserts without the lock may still take the
    // number between the check and the insert: the insert then fails on the
    // unique number, nothing of this save stays, and a proposed number moves
    // on to the next free one.
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction tx(db_);
            lockPrefix(prefix);
            if ((proposed || !movedFrom.isEmpty()) && exists(number)) {
                const NumberProposal p = CustomerNumbers(db_).propose(prefix);
                if (p.prefixFull || p.sequence.isEmpty()) {
                    out = prefixFull();
                    return out;
                }
                if (movedFrom.isEmpty())
                    movedFrom = number;
                number = prefix + p.sequence;
            }
            step("고객");
            insertCustomer(f, c, number, newCall, written.contract);
            replaceExtras(f, number, c.registeredOffice, false);
            writeSchedule(written, number, c.registeredOffice, 0);
            if (!c.saveKey.isEmpty())
                RecordWriteKey(db_, c.saveKey, QStringLiteral("신규고객"), number);
            tx.commit();
            break;
        } catch (const LedgerInputError& e) {
            out = notSaved(e);
            return out;
        } catch (const DbError& e) {
            if (!c.saveKey.isEmpty()) {
                // The answer to the COMMIT was lost: the key, looked up on a
                // new connection, tells whether the customer was stored.
                // Another failure may be the key itself, stored meanwhile
                // by the first try of this save.
                const KeyCheck check = CheckWriteKey(db_, c.saveKey);
                if (check.outcome == KeyCheck::Outcome::Stored)
                    return savedBefore(check.stored.customerNo,
                                       e.outcomeUnknown() ? LostCommitStoredText(customerName(check.stored.customerNo))
                                                          : AlreadyStoredText(customerName(check.stored.customerNo)));
                if (e.outcomeUnknown()) {
                    out = Result::failed(check.outcome == KeyCheck::Outcome::NotStored
                                                          ? LostCommitNotStoredText(customerName(number))
                                                          : LostCommitUncheckedText(customerName(number), check.error),
                                                      QStringLiteral("Error"));
                    return out;
                }
            }
            if (e.outcomeUnknown()) {
                // without a key the number cannot tell this save's row from
                // another desk's: nothing is tried again
                out = Result::failed(e.message(), QStringLiteral("Error"));
                return out;
            }
            bool taken = false;
            try {
                taken = exists(number);
            } catch (const DbError&) {
            }
            if (!taken) {
                out = ServerRefused("고객을 저장하지 못했습니다", e.message());
                return out;
            }
            if ((!proposed && movedFrom.isEmpty()) || attempt >= 20) {
                out = Result::refused("이미 등록된 고객번호입니다", NoticeCaption());
                return out;
            }
            if (movedFrom.isEmpty())
                movedFrom = number;
            try {
                const NumberProposal p = CustomerNumbers(db_).propose(prefix);
                if (p.prefixFull || p.sequence.isEmpty()) {
                    out = prefixFull();
                    return out;
                }
                number = prefix + p.sequence;
            } catch (const DbError& e2) {
                out = ServerRefused("고객을 저장하지 못했습니다", e2.message());
                return out;
            }
        }
    }

    fillWrittenLines(f.schedule);
    ShowTotals(f.sheet, written.totals);
    f.fee = written.totals.fees;
    form = f;
    out.value.path = SaveNewDone::Path::Inserted;
    out.value.savedNumber = number;
    out.value.numberMoved = !movedFrom.isEmpty();
    if (out.value.numberMoved)
        out = DoneWithNotice(QString("고객번호 %1 은(는) 다른 곳에서 먼저 등록되었습니다.\r\n"
                                               "이 고객은 고객번호 %2 로 저장했습니다.")
                                           .arg(DisplayCustomerNumber(movedFrom), DisplayCustomerNumber(number)),
                                       NoticeCaption());
    else
        out = Result::done();
    try {
        out.value.next = CustomerNumbers(db_).propose(prefix);
    } catch (const DbError&) {
        // the customer is saved; the screen proposes again when the prefix is typed
    }
    return out;
}

// ------------------------------------------------------------------ modify

ModifyOutcome CustomerWriter::Modify(CustomerRecord& form, const EntryContext& c, TextGrid* courierList) {
    ModifyOutcome out;
    const QString prefix = c.prefix.trimmed(), sequence = c.sequence.trimmed();
    if (prefix.isEmpty() || sequence.isEmpty()) {
        out = Result::refused("고객번호가 비어 있습니다", NoticeCaption());
        out.value.focus = ModifyDone::Focus::PrefixField;
        return out;
    }
    const QString number = prefix + sequence;
    const QString partialAmount = cellText(form.sheet, PartialReturnAmount).trimmed();
    if (!cellEmpty(form.sheet, PartialReturnDate) && (partialAmount.isEmpty() || partialAmount == "0")) {
        out = Result::refused("반반입액이 비어 있습니다", NoticeCaption());
        out.value.focus = ModifyDone::Focus::PartialReturnAmount;
        return out;
    }
    try {
        if (!exists(number)) {
            out = Result::refused("등록된 고객만 수정할 수 있습니다", NoticeCaption());
            out.value.focus = ModifyDone::Focus::PrefixField;
            return out;
        }
    } catch (const DbError& e) {
        out = ServerRefused("고객을 수정하지 못했습니다", e.message());
        return out;
    }
    if (c.fullModify) {
        if (cellEmpty(form.sheet, SaleDate)) {
            out = Result::refused("판매일자가 비어 있는 고객은 수정이 되지 않습니다", "수정 불가");
            return out;
        }
        if (cellEmpty(form.sheet, ProductCode)) {
            out = Result::refused("품명코드가 비어 있는 고객은 수정이 되지 않습니다", "수정 불가");
            return out;
        }
    }

    CustomerRecord f = form;
    TextGrid& s = f.sheet;
    ModificationRow log;
    log.officeCode = c.registeredOffice;
    log.date = TodayText();
    log.time = nowTime();
    log.user = c.userName;
    log.number = number;
    log.name = f.name;
    log.before = f.contractBefore;

    try {
        Columns set = personalColumns(f, c);
        set.append({"통화결과", QString::number(f.state)});
        Written written;
        if (c.fullModify) {
            written = Lines(f);
            // A return typed on the sheet while nothing was taken back yet
            // moves the open balance into 반입액 and leaves the balance 0.
            if (written.contract.returnDate.isValid() && written.contract.returned == 0) {
                written.contract.returned = written.totals.balance;
                written.totals = ComputeCustomerTotals(written.lines, written.contract);
                f.returnedAmount = Won(written.contract.returned).text();
                setCellText(s, Balance, Won(0).padded(14));
            }
            ShowTotals(s, written.totals);
            f.fee = written.totals.fees;
            set.append(contractColumns(f, written.contract));
        }
        log.after = modlog::ContractFromSheet(s);
        QStringList assignments;
        for (int i = 0; i < set.size(); ++i)
            assignments << QString("%1 = :v%2").arg(set[i].first).arg(i);

        Transaction tx(db_);
        step("고객");
        Query u(db_);
        u.sql("update 고객 set " + assignments.join(", ") +
              ", 행버전 = 행버전 + 1 where 고객번호 = :no and 행버전 = :seen");
        for (int i = 0; i < set.size(); ++i)
            u.bind(QString("v%1").arg(i), set[i].second);
        u.bind("no", number).bind("seen", f.rowVersion);
        if (u.exec() != 1) {
            out = exists(number)
                             ? ChangedElsewhere(DisplayCustomerNumber(number))
                             : Result::refused("등록된 고객만 수정할 수 있습니다", NoticeCaption());
            return out;
        }
        if (c.fullModify) {
            replaceExtras(f, number, c.customerOffice, true);
            writeSchedule(written, number, c.customerOffice, f.rowVersion + 1);
        }
        step("수정기록");
        modlog::Append(db_, log);
        tx.commit();
    } catch (const LedgerInputError& e) {
        out = notSaved(e);
        return out;
    } catch (const DbError& e) {
        out = ServerRefused("고객을 수정하지 못했습니다", e.message());
        return out;
    }

    f.rowVersion += 1;
    f.contractBefore = log.after;   // the next modify logs these as "before"
    f.number = number;
    out = Result::done();
    if (c.fullModify) {
        fillWrittenLines(f.schedule);
        try {
            f.schedule = ReadScheduleGrid(db_, number);
        } catch (const DbError& e) {
            out = DoneWithNotice("고객은 수정했으나 할부 내역을 다시 읽지 못했습니다.\r\n" + e.message(),
                                           NoticeCaption());
        }
    }
    form = f;
    if (courierList) {
        const int row = courier::FindRow(*courierList, number);
        if (row > 0) {
            courier::RemoveRow(*courierList, row);
            out.value.courierRowRemoved = row;
        }
    }
    return out;
}

// ------------------------------------------------------------------ delete

Result CustomerWriter::Delete(const QString& prefix, const QString& sequence, const LedgerAsker& ask) {
    if (!AnsweredYes(ask, DeleteQuestion(), NoticeCaption()))
        return NothingDone();
    const QString number = prefix.trimmed() + sequence.trimmed();
    static const char* tables[] = {"고객", "고객할부", "추가품목", "추가담당", "통화",   "사은품",
                                   "상황", "수정기록", "강제집행", "법비용",   "시효", "사건"};
    try {
        if (number.isEmpty() || !exists(number))
            return Result::refused("등록된 고객만 삭제할 수 있습니다", NoticeCaption());
        // One transaction over "custom" and "rule": all rows go, or none.
        Transaction tx(db_);
        for (const char* table : tables) {
            step(table);
            Query q(db_);
            const QString name = QString::fromUtf8(table);
            const bool legal = name == "법비용" || name == "시효" || name == "사건";
            q.setDatabase(legal ? "rule" : "custom");
            q.sql("delete from " + name + " where 고객번호 = :no").bind("no", number).exec();
        }
        tx.commit();
    } catch (const DbError& e) {
        return ServerRefused("고객을 삭제하지 못했습니다", e.message());
    }
    return Result::done();
}
