// The contract sheet sgUserNY of the customer entry screen: typing and
// confirming its cells, the extra-seller and extra-product combos with their
// buttons, the seller, canvasser and product pick lists, and the date picker
// (which also serves the schedule grid).  It holds the screen's model, whose
// sheet and pick state it shows and changes.
#pragma once

#include "ledger/contract_sheet.h"
#include "ledger/pick_lists.h"

#include <QObject>
#include <QRect>

class CustomerEntryModel;
class DataPickList;
class QComboBox;
class TextGridModel;
class DatePickerPopup;
class KeyRouter;
class QKeyEvent;
class QWidget;
class TextPickList;
namespace Ui {
class TfrmRNCustom;
}

class ContractSheetPanel : public QObject {
    Q_OBJECT

public:
    // The panel over the form's sheet; its lists pop up over `host`, the
    // screen's window.
    ContractSheetPanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host);

    // The sheet, its buttons and combos editable (grades 1-4) or read-only.
    void setEnabled(bool on);
    // The screen is closing: leaving the sheet applies nothing.
    void setClosing() { closing_ = true; }
    // A new number: the extra lists empty, the date picker on today.
    void resetForNewNumber();

    SheetCell sheetCell() const;
    void setSheetCell(SheetCell c);
    void applySheetStep(const SheetStep& step);
    void hideSheetLists();
    // The seller list opened for a cell: 0 agents by name, 1 sellers by
    // code, 2 all agents by code.
    void openAgentList(int mode, const QString& text);
    // The date picker over a cell of the sheet or the schedule grid.
    void openDatePicker(QWidget* over, const QRect& cellRect, const QDate& date);
    void clearExtraLists();

    DataPickList* agentList() const { return cbgAgent_; }
    DataPickList* contactList() const { return cbgContact_; }
    TextPickList* productList() const { return sgJepum_; }
    DatePickerPopup* datePicker() const { return dtInputDate_; }
    TextGridModel* sheetModel() const { return sheetModel_; }
    QComboBox* agentCombo() const { return cbAgent_; }
    QComboBox* productCombo() const { return cbJepum_; }

signals:
    // A pick made for the schedule grid's current cell.
    void scheduleCollectorPicked(const QString& code, const QString& name);
    void scheduleDatePicked(const QDate& date);

private:
    void buildSheet();
    void buildLists();
    void routeKeys();
    bool sheetKey(QKeyEvent* k);
    bool sheetF1(SheetCell c);
    bool sheetArrow(SheetCell c, int key);
    bool comboKey(bool agent, QKeyEvent* k);
    void focusChanged(QWidget* w, bool in);

    void sheetEnter();
    void sheetTyped(int row, int column, const QString& text);
    void placeList(QWidget* list, int width, int height, bool product);
    void openCanvasserList(const QString& text, bool ofOffice);
    void openProductList(const QString& text, bool padded);
    void agentPicked();
    void agentListEscape();
    void agentListLeft();
    void contactPicked();
    void productPicked();
    void productListLeft();
    void datePicked();
    void btnAddAgentClick();
    void btnDelAgentClick();
    void btnAddJepumClick();
    void btnDelJepumClick();

    CustomerEntryModel& m_;
    Ui::TfrmRNCustom& u_;
    QWidget* host_;
    KeyRouter* keys_;
    TextGridModel* sheetModel_ = nullptr;
    QComboBox* cbAgent_ = nullptr;   // extra sellers over sheet cell (3,1)
    QComboBox* cbJepum_ = nullptr;   // extra products over sheet cell (3,4)
    bool closing_ = false;
    DataPickList* cbgAgent_ = nullptr;
    DataPickList* cbgContact_ = nullptr;
    TextPickList* sgJepum_ = nullptr;
    DatePickerPopup* dtInputDate_ = nullptr;
};
