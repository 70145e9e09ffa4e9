// The option group of the inquiry screen ("조회옵션"): reading the options
// for the search, the partner fields that typing fills, Enter to the search
// button, the paid-state boxes, and the seller and canvasser pick lists.
#pragma once

#include "core/text_grid.h"
#include "inquiry/customer_search.h"

#include <QObject>
#include <functional>

class DbConnection;
class KeyRouter;
class QLineEdit;
class TextPickList;
namespace Ui {
class TfrmViewCustom;
}

class SearchPanel : public QObject {
    Q_OBJECT
public:
    SearchPanel(DbConnection& db, Ui::TfrmViewCustom& ui, QWidget* screen);

    SearchOptions options() const;
    // cbIncom: "모두" and the collectors; cbFZasa: "모두" and the companies.
    void fillCollectors();
    void fillCompanies(const QStringList& items);

    // The pick lists (shown below their field while typing).
    TextPickList* sellerList() const { return sgAgent_; }
    TextPickList* canvasserList() const { return sgContact_; }
    void fillSellerList();
    void fillCanvasserList();
    // Run before the lists read (the result may still hold the connection).
    void setBeforeRead(std::function<void()> f) { beforeRead_ = std::move(f); }

private:
    void connectCopies();
    void connectPickers();
    void pickInto(QLineEdit* field, TextPickList* list, TextGrid& grid);
    void place(QLineEdit* field, TextPickList* list);

    DbConnection& db_;
    Ui::TfrmViewCustom& ui_;
    QWidget* screen_;
    KeyRouter* keys_;
    TextGrid agents_{1, 1}, contacts_{1, 1};
    TextPickList* sgAgent_;
    TextPickList* sgContact_;
    std::function<void()> beforeRead_;
};
