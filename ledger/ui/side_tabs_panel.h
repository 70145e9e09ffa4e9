// The side tabs of the customer entry screen: the status board and the call
// log with its entry panel ("부가 정보"), the courier-new list ("택배 신규
// 목록") that puts its customers into the form one after the other, and the
// modification-log search ("수정기록"); with the presents grid and the two
// mode buttons above the tabs.  It holds the screen's model, whose side grids
// it shows; a courier-new row chosen for the form goes to the screen by a
// signal.
#pragma once

#include "ledger/modification_log.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CustomerEntryModel;
class KeyRouter;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TextGridModel;
namespace Ui {
class TfrmRNCustom;
}

class SideTabsPanel : public QObject {
    Q_OBJECT

public:
    // `consultantCode` gives the logged-in user's code for a call.
    SideTabsPanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host,
                  std::function<QString()> consultantCode);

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

    QPlainTextEdit* callMemo() const { return txtCallNY_; }
    QCheckBox* promiseTick() const { return cbCall_; }
    QPushButton* pasteButton() const { return btnPaste_; }
    QPushButton* callPanelButton() const { return pnInputCall_; }
    QLabel* callListCaption() const { return Panel7_; }
    QLabel* searchingNotice() const { return Panel9_; }
    TextGridModel* courierModel() const { return hthModel_; }

signals:
    // The row of the courier-new list (a grid row) to put into the form.
    void courierRowChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrids();
    void buildCallPanel();
    void buildHistory();
    void buildCourierList();
    void historyRangeChanged(HistoryRangeFields::Field field, const QString& text);

    CustomerEntryModel& m_;
    Ui::TfrmRNCustom& u_;
    QWidget* host_;
    std::function<QString()> consultantCode_;
    KeyRouter* keys_;
    std::optional<QString> listedCallTime_;
    HistoryRangeFields historyRange_;
    bool historyRangeBusy_ = false;
    TextGridModel* sangseModel_ = nullptr;
    TextGridModel* callsModel_ = nullptr;
    TextGridModel* presentsModel_ = nullptr;
    TextGridModel* hthModel_ = nullptr;
    TextGridModel* modifyModel_ = nullptr;
    QPlainTextEdit* txtCallNY_ = nullptr;   // the call memo
    QCheckBox* cbCall_ = nullptr;           // a promise is recorded
    QPushButton* btnPaste_ = nullptr;
    QPushButton* pnInputCall_ = nullptr;    // "통화 입력하기" / "통화 입력 감추기"
    QLabel* Panel7_ = nullptr;              // "고객 통화 내역"
    QLabel* Panel9_ = nullptr;              // "조회 중입니다..."
};
