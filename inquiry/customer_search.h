// The customer search of the inquiry screen: the options of the option group
// turned into one select (text and bound values) over 고객 with its product
// and seller, and, when a seller is given, the customers who carry that
// seller as an extra seller in front of them.
//
// Products and sellers are outer joins, so that a customer without either
// (every customer a courier file brought in) is found.  Typed texts go into
// LIKE patterns with their % and _ escaped; every value is a parameter.
#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DbConnection;
class Query;

// The option group as the user left it (texts as typed; the builder trims).
struct SearchOptions {
    QString name;                                  // txtViewCustom
    QString fromPrefix, fromSequence;              // txtFSNum, txtFLNum
    QString toPrefix, toSequence;                  // txtTSNum, txtTLNum
    QString fromResidentFront, fromResidentBack;   // txtFFZumin, txtFLZumin
    QString toResidentFront, toResidentBack;       // txtLFZumin, txtLLZumin
    QString phone1, phone2, phone3;                // txtCP1, txtCP2, txtCP3
    QString seller;                                // txtAgent ("name [code]" or a code)
    QString canvasser;                             // txtContact
    QString collectorCode;                         // cbIncom's code; empty: all
    bool saleDates = false;                        // cbSaleDate
    QDate saleFrom, saleTo;                        // dtFSale, dtTSale
    bool receiptDates = false;                     // cbRegDate
    QDate receiptFrom, receiptTo;                  // dtViewRegDate1, dtViewRegDate2
    int state = -1;                                // lstUState item − 1; −1: all
    int work = -1;                                 // cbWork item − 1; −1: all
    QString workplaceName;                         // txtCompany
    QString payerNumber;                           // txtNapNum
    QString registeredMail;                        // txtDeungNum
    QString companyCode;                           // cbFZasa's 사업장코드; empty: all
    bool fullyPaidOnly = false;                    // cbWBPerson
    bool notFullyPaidOnly = false;                 // cbMWBPerson
};

using SqlParams = QVector<QPair<QString, QVariant>>;

struct SearchStatement {
    // A whole select without an order: its rows are ordered by OrderKeys()
    // (the extra-seller rows first, then by name and number).
    QString select;
    SqlParams params;
    // The select with its order, for a buffered read.
    QString orderedSql() const;
    static const QStringList& OrderKeys();   // 순서, 고객성명, 고객번호
};

// The code of a seller or canvasser field: empty when it reads "모두" or is
// blank; the text between the last "[" and "]" of a pick; else the text.
QString PickedCode(const QString& fieldText);

// The result columns in order (the grid binds them by name).
const QStringList& SearchColumns();

SearchStatement BuildSearch(const SearchOptions& options);

// Runs the search into a buffered query (small results, tests).  Throws DbError.
void OpenSearch(Query& q, const SearchOptions& options);

// A collector, seller or canvasser as the option group lists them.
struct StaffEntry {
    QString code, name;
    // "name [code]": how the lists show it (PickedCode reads the code back).
    QString label() const { return name + " [" + code + "]"; }
    bool operator==(const StaffEntry&) const = default;
};

// Every collector (담당) by code: the choices of cbIncom.  Throws DbError.
QVector<StaffEntry> LoadCollectors(DbConnection& db);
// The sellers (the 담당 above code 0010) whose name holds `typed` (taken
// literally, blanks around it dropped), by name.  Throws DbError.
QVector<StaffEntry> FindSellers(DbConnection& db, const QString& typed);
// The canvassers (섭외) whose name holds `typed`, by name; a blank name is
// left out.  Throws DbError.
QVector<StaffEntry> FindCanvassers(DbConnection& db, const QString& typed);
