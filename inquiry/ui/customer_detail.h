// The shown customer of the inquiry screen: the detail panel (pnlRegCustom),
// the summary and schedule grids, the state, gift and call lists of the first
// three tabs, and the writes that act on the shown customer (note, gift,
// call and call result, personal data, deletes).
#pragma once

#include "core/text_grid.h"
#include "inquiry/customer_view.h"
#include "inquiry/inquiry_writes.h"

#include <QColor>
#include <QObject>
#include <functional>

class DataSetModel;
class DbConnection;
class KeyRouter;
class QMenu;
class TextGridModel;
class DataPickList;
namespace Ui {
class TfrmViewCustom;
}

struct DetailContext {
    int grade = 6;
    QString consultCode;        // lbConsultCode
    QColor oldOffice, newOffice;
};

class CustomerDetail : public QObject {
    Q_OBJECT
public:
    CustomerDetail(DbConnection& db, Ui::TfrmViewCustom& ui, QWidget* screen, DetailContext context);

    // Shows the customer of a number (with or without "-"); false (with the
    // information box) when there is none.  A number that is not 3 + 4
    // characters is ignored.
    bool LoadCustomer(const QString& number);
    void ClearCustomerDetail();
    // The shown number without "-", empty while none is shown.
    QString shownNumber() const;
    qint64 rowVersion() const { return version_; }

    // Writes.
    void cmdSaveRefClick(int tag);      // 2 note, 3 gift, 5 call
    void ActDeleteExecute();
    void btnUserSaveClick();
    void deleteCurrentCall();
    void deleteCurrentGift();
    void sgCallClick(int gridRow);
    void dbgPresentCellClick(int row);

    const TextGrid& summary() const { return summary_; }
    const TextGrid& schedule() const { return schedule_; }
    const TextGrid& calls() const { return callGrid_; }
    DataSetModel* gifts() const { return gifts_; }
    DataSetModel* states() const { return states_; }
    DataPickList* zipList() const { return cbgZip_; }
    QString OfficeCode;     // workplace of the shown customer

signals:
    void customerDeleted(const QString& number);
    void saved();            // the update ran: focus back to the list

private:
    void buildGrids();
    void fillFields(const InquiryCustomer& c);
    void fillLists(const QString& number);
    void fillCalls(const QVector<InquiryCall>& calls);
    void resetSummary();
    bool report(const Result& r);
    void connectEditors();
    void connectAddresses();
    void connectResident();
    PersonalData personalData() const;

    DbConnection& db_;
    Ui::TfrmViewCustom& ui_;
    QWidget* screen_;
    DetailContext context_;
    KeyRouter* keys_;
    TextGrid summary_{10, 6};
    TextGrid schedule_;
    TextGrid callGrid_;
    TextGridModel* summaryModel_;
    TextGridModel* scheduleModel_;
    TextGridModel* callModel_;
    DataSetModel* states_;
    DataSetModel* gifts_;
    DataPickList* cbgZip_;
    int addressLine_ = 0;
    qint64 version_ = 0;
    QDate selectedGiftDate_;
    QVector<GiftRow> giftRows_;
    QVector<InquiryCall> callRows_;
    bool callPicked_ = false;
};
