// The inquiry screen's commands over its lists: the list switches
// ("조회된 고객", "발송할 고객"), the customer list printout "고 객 명 부"
// (btnCPrint, offered once a search has run) and the exports of the result
// and of the call list to a workbook opened with the desktop.
#pragma once

#include "core/row_table.h"
#include "inquiry/send_list.h"
#include "print/print_offsets.h"

#include <QObject>
#include <QVector>
#include <functional>
#include <memory>

class PrintOutput;
class ResultGrid;
class WorkListPanel;
namespace Ui {
class TfrmViewCustom;
}

class ListCommands : public QObject {
    Q_OBJECT
public:
    ListCommands(Ui::TfrmViewCustom& ui, ResultGrid& results, WorkListPanel& workList, QWidget* screen);
    ~ListCommands() override;

    // The send list as the last "발송할 고객" built it.
    const QVector<SendListRow>& sendList() const { return send_; }
    QStringList sendNumbers() const;

    void btnReviewClick();
    void btnBalsongClick();
    void ActCPrintExecute();
    void mnuToExcelClick();
    void N3Click();

    // Where the printout goes (the print preview); tests put a stand-in.
    void setPrintOutput(std::unique_ptr<PrintOutput> output);
    void setOffsets(std::function<PrintOffsets()> offsets) { offsets_ = std::move(offsets); }

private:
    bool exportRows(const QString& stem, const RowTable& list);
    Ui::TfrmViewCustom& u_;
    ResultGrid& results_;
    WorkListPanel& workList_;
    QWidget* screen_;
    QVector<SendListRow> send_;
    std::unique_ptr<PrintOutput> output_;
    std::function<PrintOffsets()> offsets_;
};
