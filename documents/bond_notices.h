// The four bond notices (채권안내문): one A4 letter to a customer, drawn in
// tenths of a millimetre: the sender's company block, the recipient's
// address block, the kind's title and text, the claim table (principal,
// delay damages, legal costs) and the footer with the bank account, the date
// and the contact line.  Nothing of a bond notice is logged.
#pragma once

#include "documents/bond_record.h"
#include "documents/delay_interest.h"
#include "print/print_canvas.h"
#include "print/print_offsets.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

enum class BondNoticeKind { LegalProceedings = 0, FinalDemand = 1, DepositSeizure = 2, Execution = 3 };
inline constexpr int kBondNoticeKinds = 4;

// The title printed on the letter; the caption of its radio button.
QString BondNoticeTitle(BondNoticeKind kind);
QString BondNoticeCaption(BondNoticeKind kind);

// The own company a letter is sent from (one 자사 row).
struct BondCompany {
    QString name, representative, postalCode, address, areaCode, phone, bank, account, holder, businessNumber, office;
    // The company line of the lists: the sixteen fields joined by " | ".
    QString profileLine() const;
};
// Every 자사 row, ordered by name (as the other company lists).  Throws DbError.
QVector<BondCompany> LoadBondCompanies(DbConnection& db);

// What the letters and the delay interest read of the customer.
struct BondCustomer {
    QString number;            // 7 characters, no "-"
    QString name, office;
    QString address[3], postalCode[3];
    QString mailTo;            // 우송지: its third digit names the letter's address
    bool holdMailings = false; // 보류 second mark ("신규발송 보류")
    qint64 balance = 0;        // 잔액: the principal
    QDate firstUnpaidDue;      // 예정일 of the first unpaid instalment; invalid when all are paid
    QString shownNumber() const { return number.left(3) + "-" + number.mid(3); }
    // The address and postal code that letters go to.
    QString letterAddress() const;
    QString letterPostalCode() const;
};
// Nothing when no customer has the number.  Throws DbError.
std::optional<BondCustomer> LoadBondCustomer(DbConnection& db, const QString& number);

struct BondLetter {
    BondNoticeKind kind = BondNoticeKind::LegalProceedings;
    BondCompany company;
    QString customerNumber;    // "123-4567"
    QString customerName;
    QString address, postalCode;
    QDate deadline;            // 납입기한
    QDate letterDate;          // today
    DelayClaim claim;
    QString consultantPhone;   // the logged-in user's mobile number
};

// "2024년  3월  5일" (two blanks) or "2024년 3월 5일" (one blank).
QString BondLongDate(const QDate& date, int blanks);

// The total claimed: principal + damages, and the legal costs too on the
// kinds 2 and 3 (whose table shows them).
qint64 ClaimTotal(const BondLetter& letter);

// Draws one letter on the current page of the canvas.
void DrawBondNotice(PrintCanvas& canvas, const BondLetter& letter, const PrintOffsets& offsets);

// `copies` pages of the letter in one document (one print job).
PrintDocument BondNoticeDocument(const BondLetter& letter, const PrintOffsets& offsets, int copies);

// What a run over a list sets for every customer: the letter's kind, basis,
// company, deadline, the manual rate and the contact phone.
struct BondRunSettings {
    BondNoticeKind kind = BondNoticeKind::LegalProceedings;
    DelayBasis basis = DelayBasis::Manual;
    BondCompany company;
    QDate deadline;
    int manualRate = kAutomaticRate;
    QString consultantPhone;
    QDate today;
};

// The delay table of a customer as the bond tab computes it on loading: the
// manual start is the first unpaid due date (today when all are paid).
DelayTable CustomerDelayTable(const BondCustomer& customer, const BondRecord& record, int manualRate,
                              const QDate& today);

BondLetter ComposeBondLetter(const BondCustomer& customer, const DelayTable& table, const BondRunSettings& settings);

// The letters of a list run, one per customer (each its own print job);
// kind 0 passes over customers who hold mailings; unknown numbers are passed
// over too.  Throws DbError.
QVector<BondLetter> BondLettersForList(DbConnection& db, const QStringList& customers, const BondRunSettings& settings);
