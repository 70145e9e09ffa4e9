// The approval history: the card approvals and cash receipts of 카드 over a
// period (totals and the list with its filters), the .xlsx export of the
// list, and the receipt slips built as printer bytes and sent to the receipt
// printer (a serial port, or a device or file named in the settings).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class DbConnection;

namespace payments {

// ------------------------------------------------------------ period

enum class PeriodPreset { Today, ThisMonth, PreviousMonth, Week, Month, ThreeMonths, SixMonths, Year };
// The period a preset gives; `to` is the current end (the steps back keep it).
void ApplyPeriodPreset(PeriodPreset p, const QDate& today, QDate* from, QDate* to);
// A 승인일시 belongs to the period when it lies between these two texts.
QString PeriodLow(const QDate& from);    // YYYYMMDD0000000
QString PeriodHigh(const QDate& to);     // YYYYMMDD9999999

// The choices of the filters: consultants still employed (by name), the
// workplace codes of 자사 (ascending).
QStringList ActiveConsultants(DbConnection& db);
QStringList OwnWorkplaceCodes(DbConnection& db);

// ------------------------------------------------------------ totals and list

struct ApprovalTotals {
    qint64 cardApprovals = 0, cardCancels = 0, cardApprovedAmount = 0, cardCancelledAmount = 0;
    qint64 cashApprovals = 0, cashCancels = 0, cashApprovedAmount = 0, cashCancelledAmount = 0;
};
// Every row of the period, whatever the filters; cancelled amounts by
// their absolute value.
ApprovalTotals LoadApprovalTotals(DbConnection& db, const QDate& from, const QDate& to);

struct ApprovalFilter {
    QDate from, to;
    QString workplace;          // empty: every workplace
    bool filtered = true;       // kind 0: the consultant and detail filters and the order apply
    QString consultant;         // empty: every consultant
    int detail = 0;             // 0 all, 1 card approvals, 2 card cancellations, 3 cash approvals, 4 cash cancellations
};

struct ApprovalRow {
    QString kind;               // "신용카드" / "현금영수증"
    QString approval;           // "승인" / "취소"
    QString consultant;
    QString date;               // YYYY-MM-DD
    QString time;               // HH:MM:SS
    qint64 approvedAmount = 0;  // absolute
    qint64 cancelledAmount = 0; // absolute
    QString cardCompany;        // empty for cash rows
    QString cardNumber;
    bool cardNumberNull = false;
    QString approvalNumber, acquirer;
    int instalment = 0;
    QString tradeKind, workplace, customerName, customerNo, saleDate;
    qint64 supply = 0, tax = 0;
    bool isCard() const { return kind == QStringLiteral("신용카드"); }
    bool isApproval() const { return approval == QStringLiteral("승인"); }
};

// Card and cash rows of the period, as one list (identical rows are all
// kept).
QVector<ApprovalRow> LoadApprovals(DbConnection& db, const ApprovalFilter& f);

// The list as an .xlsx file, columns as the screen shows them.  False with
// `error`.
bool ExportApprovals(const QString& fileName, const QVector<ApprovalRow>& rows, QString* error);

// ------------------------------------------------------------ receipts

// Bytes of a fixed control string written with "#hh" escapes: "#" with two
// hexadecimal digits is that byte, with one digit that digit's value; a "#"
// without a digit stays "#".  Only the program's own control strings go
// through it, never data.
QByteArray ExpandHexEscapes(const QByteArray& fixed);

struct ReceiptHeader {
    QString name, boss, address, addressLine2, businessNumber, phone;
};
// The 자사 row of a workplace; an empty header when there is none.
ReceiptHeader LoadReceiptHeader(DbConnection& db, const QString& workplace);

struct ReceiptData {
    bool isCard = true, isApproval = true;
    qint64 amount = 0, supply = 0, tax = 0;   // negative for cancellations
    int instalment = 0;
    QString dateTime;                          // YYYY.MM.DD HH:MM:SS
    QString cardCompany, cardNumber, approvalNumber, tradeKind;
    ReceiptHeader header;
};
// The receipt data of a listed row (cancellations negative, the card
// company up to its "(").
ReceiptData ReceiptFromRow(const ApprovalRow& row);

// One copy of the receipt (copy 1 ends with the merchant's card slip, copy 2
// with the customer's), as Korean code-page bytes with the printer's
// control bytes; amounts right-aligned to byte widths.
QByteArray BuildReceipt(const ReceiptData& r, int copy);

// Where receipts go: Environment.ini [SYSSETUP] PrtSerial ("Y": the serial
// port PrtSerialPort at PrtBaud, default 9600; "COMn" is /dev/ttyS(n-1),
// a path is used as it is), else the device or file YSJPrtPort.
// PrtTimeout: seconds a receipt may wait for the printer (default 10).
struct ReceiptPrinterSettings {
    bool serial = false;
    QString serialPort;
    int baud = 9600;
    QString target;
    int timeoutSeconds = 10;
    static ReceiptPrinterSettings Read();
};

class ReceiptPrinter {
public:
    ReceiptPrinter();
    ~ReceiptPrinter();
    // Opens the serial port when the settings ask for it; false with the
    // message and caption to show (receipts then go to the target file).
    bool open(const ReceiptPrinterSettings& s, QString* message, QString* caption);
    bool usesSerial() const { return fd_ >= 0; }
    // A press of the print button: its first copy empties a target file,
    // the later copies of the same press are added after it.
    void beginRun() { fresh_ = true; }
    // Sends one copy with its trailer (feed, cut, line spacing); false with
    // the message to show when the target cannot be written or the printer
    // does not take the bytes within the time-out.
    bool print(const QByteArray& copy, QString* error);

private:
    bool writeSerial(const QByteArray& bytes, QString* error);
    ReceiptPrinterSettings s_;
    int fd_ = -1;
    bool fresh_ = true;
};

}  // namespace payments
