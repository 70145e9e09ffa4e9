// The bond tab ("채권관리") of the inquiry screen as a panel of its own: the
// shown customer's court cases, limitation dates and legal costs (each grid
// with its save button), the automatic and manual delay interest, and the
// four bond notices with their preview and printing for the shown customer or
// every customer of the active list (one print job a customer).
//
// What it shows is its presentation model's (BondModel): the panel lays out
// the grids, the court list, the date picker and the preview, forwards what
// the clerk types, picks and clicks, and shows the model's messages.
//
// The hosting screen tells it the shown customer (which loads the record),
// the print offsets, the logged-in user's mobile number and how to read its
// active list; before it shows another customer it asks maySwitchCustomer().
#pragma once

#include "core/text_grid.h"
#include "documents/bond_model.h"
#include "documents/bond_notices.h"
#include "documents/bond_record.h"
#include "documents/slip_run.h"
#include "documents/ui/slip_tab_parts.h"

#include <QWidget>

#include <memory>
#include <optional>

class DbConnection;
class KeyRouter;
class QDateEdit;
class QKeyEvent;
class QTableView;
class TextGridModel;

namespace Ui {
class BondTab;
}

class BondTab : public QWidget {
    Q_OBJECT

public:
    explicit BondTab(DbConnection& db, QWidget* parent = nullptr);
    ~BondTab() override;
    Ui::BondTab* ui() const { return ui_.get(); }

    // The hosting screen's part.  setShownCustomer loads the customer's record
    // ("" shows none); with unsaved edits it first asks whether to save them
    // and returns false, showing the old record still, when the user cancels.
    bool setShownCustomer(const QString& number);
    // True when nothing is unsaved or the user chose to save (and it was
    // saved) or to drop the edits.
    bool maySwitchCustomer();
    bool hasUnsavedEdits() const;
    // Drops the unsaved edits without a question (the customer is gone).
    void discardEdits();
    void setPrintOffsets(const PrintOffsets& offsets);
    void setConsultantPhone(const QString& phone);       // the session's user phone
    void setActiveListProvider(std::function<ActiveCustomerList()> provider);
    // Fills cbOfficeBond from 자사 (again after a change of the companies).
    void loadCompanies();
    void setOutputFactory(PrintOutputFactory factory) { outputFactory_ = std::move(factory); }

    // Reloads the shown customer's record, the delay interest and the preview
    // (when the tab is brought to the front, say); with unsaved edits it asks
    // first and returns false, changing nothing, when the user cancels.
    bool LoadBondData();
    void btnSaveAccidentClick(int tag);                   // 0 cases, 1 limitation, 2 legal costs
    void rdBondInfoClick();                               // redraws the preview
    void btnPrintBondClick(const ActiveCustomerList& list);
    void dtMoneyDelayChange();

    // The letter the preview shows (nothing while no customer is shown).
    std::optional<BondLetter> shownLetter() const;
    BondNoticeKind noticeKind() const;
    DelayBasis delayBasis() const;
    const TextGrid& caseGrid() const { return model_->caseGrid(); }
    const TextGrid& limitationGrid() const { return model_->limitationGrid(); }
    const TextGrid& costGrid() const { return model_->costGrid(); }
    const TextGrid& automaticDelayGrid() const { return model_->automaticDelayGrid(); }
    const TextGrid& manualDelayGrid() const { return model_->manualDelayGrid(); }
    BondModel* model() const { return model_.get(); }
    QTableView* courtList() const { return sgCourt_; }
    QDateEdit* datePicker() const { return dtSend_; }

signals:
    // cbOfficeBond changed: the host keeps the notice tab's company list in step.
    void companyIndexChanged(int index);

public slots:
    void setCompanyIndex(int index);

private:
    void setUpGrids();
    void connectControls();
    void connectNoticeControls();
    void connectModel();
    void routeKeys();
    bool pickerKey(QKeyEvent* k);
    void courtListMoved(QKeyEvent* k);
    bool caseKeyPress(QKeyEvent* k);
    void caseKeyRelease(QKeyEvent* k);
    bool limitationEnter(QKeyEvent* k);
    bool costEnter(QKeyEvent* k);
    QPair<int, int> currentCell(QTableView* view) const;
    TextGridModel* gridModel(BondGrid grid) const;
    void refreshGrids();
    // The grids' column widths and row heights from their values and font.
    void sizeGrids();
    void changeEvent(QEvent* event) override;   // a new font sizes the grids again
    void caseEdited(int row, int column, const QString& text);
    // Enter on a date cell: the date taken (true) or the picker opened or
    // the refusal shown (false).
    bool enterOnDateCell(QTableView* view, BondGrid grid, int row, int column);
    void openPicker(QTableView* view, int row, int column, const QDate& date);
    void commitPicker();
    void showCourts(int row);
    void showCourts(int row, const QString& text);
    void takeCourt(bool finish);
    void applyZoom();
    void renderPreview();
    // The letters without an address named before printing; false to stop.
    bool askAboutAddresses(QVector<BondLetter>* letters, bool oneCustomer);

    std::unique_ptr<Ui::BondTab> ui_;
    std::unique_ptr<BondModel> model_;
    KeyRouter* keys_;
    TextGridModel *casesModel_, *limitationsModel_, *costsModel_, *automaticModel_, *manualModel_, *courtModel_;
    QTableView* sgCourt_ = nullptr;
    QDateEdit* dtSend_ = nullptr;
    QTableView* pickerView_ = nullptr;   // the grid and cell the picker was opened over
    int pickerRow_ = -1, pickerColumn_ = -1;
    std::function<ActiveCustomerList()> activeList_;
    PrintOutputFactory outputFactory_;
};
