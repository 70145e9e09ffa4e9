// The shown customer of the inquiry screen, as its detail panel, its state,
// gift and call tabs and its hand-offs share it: the customer read by
// number, the summary grid (its captions and values), the schedule, the
// states, gifts and calls, the row version the writes check, and what the
// gift and call tabs have picked.  No widgets: the panels show what it holds
// and tell it what the user did; it tells them of every change by signal.
#pragma once

#include "core/text_grid.h"
#include "core/won.h"
#include "inquiry/customer_view.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

// The first instalment not yet paid: its due date and what is owed up to and
// including it (the scheduled amounts less the paid ones).
struct DueInstalment {
    QString dueDate;
    Won amount;
};

class InquiryCustomerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString number READ number NOTIFY customerChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY customerChanged)
    Q_PROPERTY(QString officeCode READ officeCode NOTIFY customerChanged)
    Q_PROPERTY(QString saleDate READ saleDate NOTIFY customerChanged)
    Q_PROPERTY(QString sellerCode READ sellerCode NOTIFY customerChanged)
    Q_PROPERTY(qint64 rowVersion READ rowVersion WRITE setRowVersion)
    Q_PROPERTY(QDate pickedGiftDate READ pickedGiftDate NOTIFY giftPicked)
    Q_PROPERTY(bool callPicked READ callPicked NOTIFY callPickChanged)

public:
    explicit InquiryCustomerModel(DbConnection& db, QObject* parent = nullptr);

    // Reads the customer of a number (with or without "-") and shows it
    // (customerChanged); false, changing nothing, when there is none.
    // Throws DbError.
    bool load(const QString& number);
    // Shows none: the summary with its captions only, the empty schedule and
    // call grid, no lists (customerChanged with "").
    void clear();
    // The customer was deleted: customerDeleted, then none is shown.
    void forgetDeleted();
    // After a write: the states and gifts read again (listsChanged), the
    // calls read again (callsChanged, the call pick goes).  Throw DbError.
    void reloadLists();
    void reloadCalls();

    QString number() const { return number_; }         // stored, without "-"; "" while none
    bool isShown() const { return !number_.isEmpty(); }
    // The customer's workplace ("0002" when the row names none).
    QString officeCode() const { return officeCode_; }
    QString saleDate() const;
    QString sellerCode() const;
    qint64 rowVersion() const { return version_; }
    void setRowVersion(qint64 version) { version_ = version; }

    const CustomerRecord& record() const { return record_; }
    // sgUserNY: six rows of captions (columns 0, 2, 5, 7) and values.
    const TextGrid& summary() const { return summary_; }
    const TextGrid& schedule() const { return schedule_; }      // sgHalbu
    const TextGrid& callGrid() const { return callGrid_; }      // sgCall
    const QVector<StatusRow>& states() const { return states_; }
    const QVector<GiftRow>& gifts() const { return gifts_; }
    const QVector<InquiryCall>& calls() const { return calls_; }
    // Nothing when every line of the schedule is paid (the one empty line of
    // a customer without a schedule counts as unpaid).
    std::optional<DueInstalment> firstUnpaid() const;

    // The gift tab: a row picked (0-based) becomes the gift a save asks to
    // modify; its date stays picked until another is, whichever customer is
    // shown meanwhile.  Nothing for a row outside the list.
    const GiftRow* pickGift(int row);
    QDate pickedGiftDate() const { return pickedGiftDate_; }
    // The call tab: a call picked (0-based) is the one a save writes over
    // (by its full time) until another customer is shown or the pick is
    // dropped.  Nothing for a row outside the list.
    const InquiryCall* pickCall(int row);
    bool callPicked() const { return callPicked_; }
    QString pickedCallTime() const { return pickedCallTime_; }
    void dropCallPick();

signals:
    void customerChanged(const QString& number);   // "" when none is shown
    void customerDeleted(const QString& number);
    void listsChanged();
    void callsChanged();
    void giftPicked(const QDate& date);
    void callPickChanged(bool picked);

private:
    void resetSummary();
    void setCalls(QVector<InquiryCall> calls);

    DbConnection& db_;
    QString number_, officeCode_;
    CustomerRecord record_;
    TextGrid summary_{10, 6};
    TextGrid schedule_, callGrid_;
    QVector<StatusRow> states_;
    QVector<GiftRow> gifts_;
    QVector<InquiryCall> calls_;
    qint64 version_ = 0;
    QDate pickedGiftDate_;
    bool callPicked_ = false;
    QString pickedCallTime_;
};
