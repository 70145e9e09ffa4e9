// The side tabs of the customer entry screen: the status board and the call
// log with its entry panel ("부가 정보"), the courier-new list ("택배 신규
// 목록") that puts its customers into the form one after the other, and the
// modification-log search ("수정기록"); with the presents grid and the two
// mode buttons above the tabs.
#pragma once

#include "ledger/modification_log.h"

#include <QObject>
#include <QString>

#include <optional>

class KeyRouter;
class TfrmRNCustom;
namespace Ui {
class TfrmRNCustom;
}

class SideTabsPanel : public QObject {
public:
    explicit SideTabsPanel(TfrmRNCustom& screen);

    void pnInputCallClick();
    void Panel7Click();
    void sgRepCallClick(int gridRow);
    void cmdSaveCallClick();
    void btnCopyClick();
    void btnPasteClick();
    void cmdSearchClick();
    void pcBugaChange();
    void btnInputIncomClick();
    void sgHTHDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrids();
    void buildCallPanel();
    void buildHistory();
    void buildCourierList();
    void historyRangeChanged(HistoryRangeFields::Field field, const QString& text);

    TfrmRNCustom& s_;
    Ui::TfrmRNCustom& u_;
    KeyRouter* keys_;
    std::optional<QString> listedCallTime_;
    HistoryRangeFields historyRange_;
    bool historyRangeBusy_ = false;
};
