// The contract sheet sgUserNY of the customer entry screen: typing and
// confirming its cells, the extra-seller and extra-product combos with their
// buttons, the seller, canvasser and product pick lists, and the date picker
// (which also serves the schedule grid).
#pragma once

#include "ledger/contract_sheet.h"
#include "ledger/pick_lists.h"

#include <QObject>
#include <QRect>

class DataPickList;
class DatePickerPopup;
class KeyRouter;
class QKeyEvent;
class QWidget;
class TextPickList;
class TfrmRNCustom;
namespace Ui {
class TfrmRNCustom;
}

class ContractSheetPanel : public QObject {
public:
    explicit ContractSheetPanel(TfrmRNCustom& screen);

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

    TfrmRNCustom& s_;
    Ui::TfrmRNCustom& u_;
    KeyRouter* keys_;
    DataPickList* cbgAgent_ = nullptr;
    DataPickList* cbgContact_ = nullptr;
    TextPickList* sgJepum_ = nullptr;
    DatePickerPopup* dtInputDate_ = nullptr;
    QVector<ProductRow> products_;
};
