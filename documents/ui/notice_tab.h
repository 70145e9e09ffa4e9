// The notice tab ("안내문 등") of the inquiry screen as a panel of its own:
// the ten notice kinds for the shown customer, merged from the Rsc templates
// into an editor ("편집창 보이기") or drawn into a preview, the overdue
// amounts, the register application's visitor, the zoom, the page margins
// per kind, and printing the shown customer or the active list.
#pragma once

#include "documents/notice_print.h"
#include "documents/own_company.h"
#include "documents/ui/slip_tab_parts.h"

#include <QImage>
#include <QWidget>
#include <memory>

class DbConnection;
class QLineEdit;

namespace Ui {
class NoticeTab;
}

class NoticeTab : public QWidget {
    Q_OBJECT

public:
    explicit NoticeTab(DbConnection& db, QWidget* parent = nullptr);
    ~NoticeTab() override;
    Ui::NoticeTab* ui() const { return ui_.get(); }

    // The hosting screen's part.  setShownCustomer recomposes the chosen
    // kind for the customer ("" while none is shown).
    void setShownCustomer(const QString& number);
    void setPrintOffsets(const PrintOffsets& offsets);
    void setActiveListProvider(std::function<ActiveCustomerList()> provider);
    void loadCompanies();                               // cbOffice from 자사
    void loadConsultants(const QString& userCode);      // cbWitContact from 상담; the user's item chosen
    void setOutputFactory(PrintOutputFactory factory) { outputFactory_ = std::move(factory); }

    // The chosen kind (kNoNoticeKind for none).
    int kind() const;
    void rdInfoClick(int kind);      // a kind chosen
    void refreshNotice();            // the chosen kind composed again
    void btnInfoPrintClick(const ActiveCustomerList& list);
    void actSaveInfo();
    void applyZoom();
    void zoomIn();
    void zoomOut();

    // The chosen company of cbOffice (the bond tab's list shows the same).
    void setCompanyIndex(int index);

    // The letter composed last is complete (printing is on).
    bool composed() const { return composed_; }
    const QImage& previewImage() const { return preview_; }

signals:
    // cbOffice changed: the host keeps the bond tab's company list in step.
    void companyIndexChanged(int index);

private:
    void connectControls();
    void compose(int kind);
    void drawPreview();
    void onMoneyEdited();
    std::optional<OwnCompany> chosenCompany() const;
    VisitorSettings visitor() const;
    OverdueTexts overdue() const;
    NoticeMargins margins() const;
    void showMargins(const NoticeMargins& m);
    void setComposed(bool on);
    // Before printing: the amount edits hold numbers (else the first that
    // does not is named and focused); the clerk has seen the customers
    // without an address and chosen (false: stop).
    bool amountsAccepted();
    void refuseAmount(QLineEdit* edit);
    bool askAboutAddresses(NoticeRunRequest* request);

    std::unique_ptr<Ui::NoticeTab> ui_;
    DbConnection& db_;
    QString shown_;
    std::optional<NoticeCustomer> customer_;
    PrintOffsets offsets_;
    std::function<ActiveCustomerList()> activeList_;
    PrintOutputFactory outputFactory_;
    QVector<OwnCompany> companies_;
    NoticeValues values_;
    bool composed_ = false;
    bool merged_ = false;    // the editor holds the letter (template mode)
    QImage preview_;
    QImage zoomDevice_;      // the resolution the editor's text is laid out for
};
