// The writes of the inquiry screen: the note, gifts, the personal-data
// update, call and gift deletes, and the customer delete (which is the entry
// screen's: every row of the customer in "custom" and "rule", one
// transaction).  Writes to the customer row check the row version that the
// screen read, as the entry screen's modify does.
#pragma once

#include "inquiry/customer_view.h"
#include "ledger/entry_write_result.h"

#include <QDate>
#include <QString>

class DbConnection;

struct GiftEntry {
    QString number;          // stored customer number
    QString office;          // lbRegOffice
    QDate sendDate;          // dtPresentSend
    QString item, note;      // txtPresentPum, txtPresentBigo
    int quantity = 1;        // spPresentNum
    QDate pickedDate;        // SelectedGiftDate (invalid: none picked)
    int pickedRow = 1;       // seSendRow
};

// A gift saved: how it ended, and what was written.
struct GiftSaved {
    enum class Action { Nothing, Modified, Added } action = Action::Nothing;
    int row = 0;             // Row of the gift written
};
using GiftOutcome = ResultOf<GiftSaved>;

// The detail panel's personal data (the 고객 columns it writes).
struct PersonalData {
    QString number;                    // stored customer number
    QString name;
    QString residentFront, residentBack;
    QString address[3], zipcode[3], areaCode[3], phone[3];
    QString mobile, mobile2, head, workplace, mailTo, note, canvasserCode, payerNumber, registeredMail;
    bool legal = false, noDiscountSlip = false, holdMailings = false, credit = false;
    int state = 0;                     // cbRegCState 0-8
    int work = 0;                      // cbDoWork 0-6
};

class InquiryWriter {
public:
    explicit InquiryWriter(DbConnection& db) : db_(db) {}

    static QString GiftQuestion() {
        return QStringLiteral("기존 사은품 내역을 수정하시겠습니까?\r\n[예]: 수정.\r\n[아니요]: 저장.\r\n[취소]: 중지");
    }
    static QString GiftCaption() { return QStringLiteral("사은품 내역"); }
    static QString MissingNumber() { return QStringLiteral("고객번호가 비어 있습니다"); }
    static QString NoReturnRight() {
        return QStringLiteral("귀하는 회송처리를 부여할 권한을 가지고 있지 않습니다");
    }
    static QString NoDeleteRight() { return QStringLiteral("귀하는 고객을 삭제할 권한을 가지고 있지 않습니다"); }
    static QString DeleteQuestion() { return QStringLiteral("참으로 이 고객을 삭제하시겠습니까?"); }
    static QString DeleteCaption() { return QStringLiteral("고객 삭제"); }

    // Writes 참고 over the version read; `version` takes the new one.
    Result SaveNote(const QString& number, const QString& note, qint64* version);
    // Modifies the picked gift (Yes) or adds one (No, or none picked): a new
    // gift gets the highest Row of its date plus one.  Refused, writing
    // nothing, once the customer is gone.
    GiftOutcome SaveGift(const GiftEntry& entry, const LedgerAsker& ask);
    Result DeleteGift(const QString& number, const GiftRow& gift);
    // Removes the call of that date, text and full time.
    Result DeleteCall(const QString& number, const QString& date, const QString& content, const QString& time);
    // The update of the personal data by customer number over the version
    // read: grade 3-6 may not store state 8; no row changed is an error.
    Result UpdatePersonalData(const PersonalData& data, int grade, qint64* version);
    // Deletes the customer and every row of it after DeleteQuestion (Yes,
    // No); grades 1, 2 and 4 only.
    Result DeleteCustomer(const QString& prefix, const QString& sequence, int grade, const LedgerAsker& ask);
    static bool MayDelete(int grade) { return grade == 1 || grade == 2 || grade == 4; }

private:
    DbConnection& db_;
};
