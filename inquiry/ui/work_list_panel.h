// The consultant's assigned list on the inquiry screen ("배당된 고객",
// sgBaedang): the day picked in cbShareDate loaded from the consultant's
// folder, ticked off by click, space bar or the popup pmBaedang, sorted by a
// header click, saved with "관리 저장", painted by its done marks with the
// counts in the legend panels.  A double click opens the row's customer.
#pragma once

#include "inquiry/work_list.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <functional>

class QMenu;
class WorkListModel;
namespace Ui {
class TfrmViewCustom;
}

struct WorkListSettings {
    // The share folder with a trailing "/" (empty when unset).
    std::function<QString()> shareFolder;
    // Lets the user choose the share folder (the frame's "배당폴더 위치 설정").
    std::function<void()> chooseShareFolder;
    QString consultCode;   // the session's user
    QString userCode;      // TfrmMain.UserCode
    QColor oldOffice, newOffice;                       // the session's workplace colours
    QColor extraSeller = QColor(192, 192, 192), longTerm = Qt::red;   // the search legend
};

class WorkListPanel : public QObject {
    Q_OBJECT
public:
    WorkListPanel(Ui::TfrmViewCustom& ui, WorkListSettings settings, QObject* parent = nullptr);

    // Fills the date list, newest first.  `quiet`: a missing folder or code
    // is not reported (the screen's opening).
    void LoadShareDates(bool quiet = false);
    // "배당된 고객": loads the selected date and shows the list.
    void btnBaedangClick();
    // "조회된 고객": the legend of the search results.
    void showSearchLegend();
    void ToggleShareDone(int row);   // 0-based
    void SortGridByColumn(int column);
    void mnuSaveClick();
    void setDone(bool done);          // the selected rows (관리완료 / 관리미완료)

    const worklist::WorkList& list() const { return list_; }
    // The consultant folder ("<share>/Share/<code>/"); empty with a message
    // when it cannot be named.
    QString consultantFolder(QString* error) const;
    // The customer numbers of the list in its order (without "-").
    QStringList numbers() const;
    QMenu* menu() const { return menu_; }

signals:
    void openCustomer(const QString& number, const QString& office, const QString& seller);

private:
    void setupGrid();
    void connectControls();
    void updateLegend();
    void enableSave(bool on);
    bool confirmDropTicks();

    Ui::TfrmViewCustom& u_;
    WorkListSettings s_;
    worklist::WorkList list_;
    WorkListModel* model_;
    QMenu* menu_;
};
