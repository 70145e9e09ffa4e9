// The giro tab ("지로용지") of the inquiry screen as a panel of its own: giro
// slips for the shown customer or the active list, and the electronic giro
// notice built by a print run or by hand ("새로하기", "추가하기",
// "고지DB저장").  The hosting screen tells it the shown customer, the print
// offsets, the user's code and how to read its active list.
#pragma once

#include "documents/giro_notice.h"
#include "documents/slip_run.h"
#include "documents/ui/slip_tab_parts.h"

#include <QWidget>

#include <memory>

class DbConnection;

namespace Ui {
class GiroSlipTab;
}

class GiroSlipTab : public QWidget {
    Q_OBJECT

public:
    explicit GiroSlipTab(DbConnection& db, QWidget* parent = nullptr);
    ~GiroSlipTab() override;
    Ui::GiroSlipTab* ui() const { return ui_.get(); }

    // The hosting screen's part.
    void setShownCustomer(const QString& number);       // "" while none is shown
    void setPrintOffsets(const PrintOffsets& offsets);  // spLeft, spTop
    void setUserCode(const QString& code);               // the notice file's name carries it
    void setActiveListProvider(std::function<ActiveCustomerList()> provider);
    void setCompanyLines(const QStringList& lines);      // cbgiroZasa

    // Where a run's pages go (the print preview unless set) and where the
    // save dialog's answer comes from (a file dialog unless set).
    void setOutputFactory(PrintOutputFactory factory) { outputFactory_ = std::move(factory); }
    using SaveAsPrompt = std::function<QString(const QString& proposedPath)>;
    void setSaveAsPrompt(SaveAsPrompt prompt) { saveAs_ = std::move(prompt); }

    // The print run over the shown customer or the given list.
    void btngiroPrintClick(const ActiveCustomerList& list);
    void btnNewGDBClick();
    void btnAddGDBClick();
    void btnSaveGDBClick();

    const GiroNotice& notice() const { return notice_; }
    // The path of the last notice saved in temp/.
    QString lastNoticePath() const { return lastNoticePath_; }

private:
    void connectControls();
    void showNotice();
    bool saveNotice();

    std::unique_ptr<Ui::GiroSlipTab> ui_;
    LumpSumControls lumpSum_;
    DbConnection& db_;
    QString shown_;
    PrintOffsets offsets_;
    QString userCode_;
    std::function<ActiveCustomerList()> activeList_;
    PrintOutputFactory outputFactory_;
    SaveAsPrompt saveAs_;
    GiroNotice notice_;
    QString lastNoticePath_;
};
