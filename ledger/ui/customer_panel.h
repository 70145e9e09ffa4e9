// The number bar and the customer fields of the customer entry screen: the
// number proposed under a prefix, the number search and customer pick lists,
// the resident-number checks while typing, the postal search of the three
// address lines, and the focus colour of the fields.  It holds the screen's
// model and asks the screen for loads and steps through its signals.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class CustomerEntryModel;
class DataPickList;
class KeyRouter;
class QKeyEvent;
class QLineEdit;
class TextPickList;
namespace Ui {
class TfrmRNCustom;
}

class CustomerPanel : public QObject {
    Q_OBJECT

public:
    // The panel over the form's number bar and customer fields; its pick
    // lists pop up over `host`, the screen's window.
    CustomerPanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host);

    void txtRegCFNumChange();
    void txtRegCLNumChange();

    DataPickList* customerList() const { return cbgGogaeg_; }
    DataPickList* zipList() const { return cbgZip_; }
    TextPickList* searchList() const { return sgGogaek_; }

signals:
    // The customer of the typed number (or of the customer pick list).
    void loadRequested();
    // The customer of the number search's current row.
    void searchRowChosen();
    // The spin buttons: the next or previous customer by number or name.
    void stepRequested(bool byName, int direction);
    // A new number begins: the customer fields empty, a typed contract kept.
    void newNumberStarted();
    // A stored customer with a contract: collection entry starts.
    void collectionRequested();
    // Both halves of the number are typed: the extra lists start empty.
    void sequenceCompleted();

private:
    QString number() const;
    struct AddressLine {
        QLineEdit* address;
        QLineEdit* zip;
        QLineEdit* areaCode;
        QLineEdit* phone;
    };
    AddressLine addressLine(int line) const;
    void buildLists();
    void routeKeys();
    bool numberKey(QLineEdit* field, QKeyEvent* k);
    bool nameKey(QKeyEvent* k);
    bool residentKey(QLineEdit* field, QKeyEvent* k, bool released);
    void numberSearch();
    void openCustomerPickList(bool byName);
    void pickCustomer();
    void searchListPick(bool hide);
    void addressEnter(int line);
    void zipPicked();

    CustomerEntryModel& m_;
    Ui::TfrmRNCustom& u_;
    QWidget* host_;
    KeyRouter* keys_;
    TextPickList* sgGogaek_ = nullptr;
    DataPickList* cbgGogaeg_ = nullptr;
    DataPickList* cbgZip_ = nullptr;
    QHash<QWidget*, QString> residentAtPress_;   // a resident half's text when a key went down in it
};
