// The schedule grid sgHalbu of the customer entry screen with collection
// entry: confirming cells, the paid-mark menu, the collector and date picks
// it asks for, and the schedule save (F4).  It holds the screen's model,
// whose schedule it shows; the date picker and the collector list are the
// contract sheet panel's.
#pragma once

#include "ledger/collection_entry.h"

#include <QModelIndex>
#include <QObject>

class ContractSheetPanel;
class CustomerEntryModel;
class KeyRouter;
class QAction;
class QDate;
class QKeyEvent;
class QMenu;
class QPoint;
class QString;
class QWidget;
class TextGridModel;
namespace Ui {
class TfrmRNCustom;
}

class SchedulePanel : public QObject {
public:
    SchedulePanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host, ContractSheetPanel& contract);

    TextGridModel* gridModel() const { return halbuModel_; }

    void ActIncomExecute();
    void ActSaveIncomExecute();
    // What the pick lists of the screen hand back for the grid's current cell.
    void collectorPicked(const QString& code, const QString& name);
    void datePicked(const QDate& date);

private:
    void buildGrid();
    void buildPaidMenu();
    bool gridKey(QKeyEvent* k);
    void halbuConfirm();
    // After a step of the model: its message, the cursor back on the cell it
    // was on (`before`), then where the step goes.
    void applyEntryStep(const EntryStep& step, const QModelIndex& before);
    void halbuPaidMenu(const QPoint& pos);

    CustomerEntryModel& m_;
    Ui::TfrmRNCustom& u_;
    QWidget* host_;
    ContractSheetPanel& contract_;
    TextGridModel* halbuModel_ = nullptr;
    KeyRouter* keys_;
    QMenu* pmHalbu_ = nullptr;
    QAction* mnuNabbuOK_ = nullptr;
    QAction* mnuNabbuNo_ = nullptr;
};
