// The shown customer of the inquiry screen: the detail panel (pnlRegCustom),
// the summary and schedule grids, the state, gift and call lists of the first
// three tabs, and the writes that act on the shown customer (note, gift,
// call and call result, personal data, deletes).  What it shows is the
// presentation model's (InquiryCustomerModel), which the screen and its
// hand-offs read too.
#pragma once

#include "core/desk_session.h"
#include "core/text_grid.h"
#include "inquiry/customer_view.h"
#include "inquiry/inquiry_customer_model.h"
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

class CustomerDetail : public QObject {
    Q_OBJECT
public:
    // The model is the screen's (shared with its hand-offs); the panel shows it.
    // `session`: the grade, the user (the consultant of a call) and the
    // workplace colours of the customer number.
    CustomerDetail(DbConnection& db, InquiryCustomerModel& model, Ui::TfrmViewCustom& ui, QWidget* screen,
                   DeskSession session);

    // Shows the customer of a number (with or without "-"); false (with the
    // information box) when there is none.  A number that is not 3 + 4
    // characters is ignored.
    bool LoadCustomer(const QString& number);
    void ClearCustomerDetail();
    // The shown number without "-", empty while none is shown.
    QString shownNumber() const;
    qint64 rowVersion() const { return model_->rowVersion(); }
    InquiryCustomerModel* model() const { return model_; }

    // Writes.
    void cmdSaveRefClick(int tag);      // 2 note, 3 gift, 5 call
    void ActDeleteExecute();
    void btnUserSaveClick();
    void deleteCurrentCall();
    void deleteCurrentGift();
    void sgCallClick(int gridRow);
    void dbgPresentCellClick(int row);

    const TextGrid& summary() const { return model_->summary(); }
    const TextGrid& schedule() const { return model_->schedule(); }
    const TextGrid& calls() const { return model_->callGrid(); }
    DataSetModel* gifts() const { return gifts_; }
    DataSetModel* states() const { return states_; }
    DataPickList* zipList() const { return cbgZip_; }

signals:
    void saved();            // the update ran: focus back to the list

private:
    void buildGrids();
    void connectModel();
    void fillFields();
    void showLists();
    void showCalls();
    // The states and gifts (or the calls) read again after a write.
    void reloadLists();
    void reloadCalls();
    void saveNote(const QString& number);
    void saveGift(const QString& number);
    void saveCall(const QString& number);
    bool report(const Result& r);
    void connectEditors();
    void connectAddresses();
    void connectResident();
    PersonalData personalData() const;

    DbConnection& db_;
    Ui::TfrmViewCustom& ui_;
    QWidget* screen_;
    DeskSession context_;
    KeyRouter* keys_;
    InquiryCustomerModel* model_;
    TextGridModel* summaryModel_;
    TextGridModel* scheduleModel_;
    TextGridModel* callModel_;
    DataSetModel* states_;
    DataSetModel* gifts_;
    DataPickList* cbgZip_;
    int addressLine_ = 0;
};
