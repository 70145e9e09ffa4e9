// The schedule grid sgHalbu of the customer entry screen with collection
// entry: confirming cells, the paid-mark menu, the collector and date picks
// it asks for, and the schedule save (F4).
#pragma once

#include "ledger/collection_entry.h"

#include <QObject>

class KeyRouter;
class QAction;
class QDate;
class QKeyEvent;
class QMenu;
class QPoint;
class QString;
class TfrmRNCustom;
namespace Ui {
class TfrmRNCustom;
}

class SchedulePanel : public QObject {
public:
    explicit SchedulePanel(TfrmRNCustom& screen);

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
    void applyEntryStep(const EntryStep& step);
    void halbuPaidMenu(const QPoint& pos);

    TfrmRNCustom& s_;
    Ui::TfrmRNCustom& u_;
    KeyRouter* keys_;
    QMenu* pmHalbu_ = nullptr;
    QAction* mnuNabbuOK_ = nullptr;
    QAction* mnuNabbuNo_ = nullptr;
};
