// The number bar and the customer fields of the customer entry screen: the
// number proposed under a prefix, the number search and customer pick lists,
// the resident-number checks while typing, the postal search of the three
// address lines, and the focus colour of the fields.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class DataPickList;
class KeyRouter;
class QKeyEvent;
class QLineEdit;
class TextPickList;
class TfrmRNCustom;
namespace Ui {
class TfrmRNCustom;
}

class CustomerPanel : public QObject {
public:
    explicit CustomerPanel(TfrmRNCustom& screen);

    void txtRegCFNumChange();
    void txtRegCLNumChange();

    DataPickList* customerList() const { return cbgGogaeg_; }
    DataPickList* zipList() const { return cbgZip_; }
    TextPickList* searchList() const { return sgGogaek_; }

private:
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

    TfrmRNCustom& s_;
    Ui::TfrmRNCustom& u_;
    KeyRouter* keys_;
    TextPickList* sgGogaek_ = nullptr;
    DataPickList* cbgGogaeg_ = nullptr;
    DataPickList* cbgZip_ = nullptr;
    QHash<QWidget*, QString> residentAtPress_;   // a resident half's text when a key went down in it
};
