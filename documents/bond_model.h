// The bond tab's state without widgets: the shown customer's record as its
// three grids (the cases, the limitation dates, the legal costs), which of
// them hold unsaved edits and the question asked before they are dropped,
// their saves, the court list offered for a case, the delay interest with
// its two grids, and the notice a print or the preview takes (its kind,
// basis, company, deadline, manual start and rate, the consultant's phone
// and the print offsets).
//
// The tab's views show the grids and tell the model what the clerk typed or
// picked; the model applies the rules and announces each change by signal.
// Reads throw DbError; refusals come back as the message to show.
#pragma once

#include "core/text_grid.h"
#include "documents/bond_notices.h"
#include "documents/bond_record.h"
#include "documents/delay_interest.h"
#include "print/print_canvas.h"
#include "print/print_offsets.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class DbConnection;

// The three grids of the record, numbered as the tags of their save buttons.
enum class BondGrid { Cases = 0, Limitations = 1, Costs = 2 };

// The grids the tab's views show.
enum class BondView { Cases, Limitations, Costs, AutomaticDelay, ManualDelay, Courts };

class BondModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString customer READ customer NOTIFY customerChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY customerChanged)
    Q_PROPERTY(bool dirty READ hasUnsavedEdits NOTIFY dirtyChanged)
    Q_PROPERTY(int companyIndex READ companyIndex WRITE setCompanyIndex NOTIFY letterChanged)
    Q_PROPERTY(QDate deadline READ deadline WRITE setDeadline NOTIFY letterChanged)
    Q_PROPERTY(QDate manualFrom READ manualFrom WRITE setManualFrom NOTIFY manualFromChanged)
    Q_PROPERTY(int manualRate READ manualRate WRITE setManualRate NOTIFY delayChanged)
    Q_PROPERTY(QString consultantPhone READ consultantPhone WRITE setConsultantPhone NOTIFY letterChanged)

public:
    explicit BondModel(DbConnection& db, QObject* parent = nullptr);

    // ------------------------------------------------- the shown customer
    // Shows a customer by number (with or without "-"; "" shows none) with
    // an empty record, unsaved edits dropped; load() then reads it.
    void show(const QString& number);
    // Reads the shown customer and the record again (nothing while none is
    // shown); the manual start becomes the first unpaid due date (today when
    // all are paid).  Throws DbError.
    void load();
    QString customer() const { return shown_; }          // stored, without "-"
    bool isShown() const { return !shown_.isEmpty(); }
    const std::optional<BondCustomer>& customerData() const { return customer_; }
    const BondRecord& record() const { return record_; }

    // ------------------------------------------------- the grids
    const TextGrid& caseGrid() const { return cases_; }
    const TextGrid& limitationGrid() const { return limitations_; }
    const TextGrid& costGrid() const { return costs_; }
    const TextGrid& automaticDelayGrid() const { return automatic_; }
    const TextGrid& manualDelayGrid() const { return manual_; }
    const TextGrid& courtGrid() const { return courtRows_; }
    const DelayTable& delay() const { return delay_; }
    // For the views' grid models; the cells of the record grids are typed
    // into there, and each typed cell is then told to the model below.
    TextGrid* gridForView(BondView view);

    // A case cell was typed into (the grid holds the text): a date of six or
    // eight digits is written out, the first case's dates count for the
    // delay interest.  A spare row is due when the edit was in the last row
    // while cases are filled in: the view calls keepSpareCaseRow() once its
    // editor has closed.
    struct CaseEdit {
        bool taken = false;          // false while the grids are being replaced
        bool spareRowDue = false;
    };
    CaseEdit caseEdited(int row, int column, const QString& text);
    // One empty row stays below the last case; true when a row was added.
    bool keepSpareCaseRow();
    void limitationEdited(int row, int column, const QString& text);
    // An amount of the cost grid (rows 1-4 from column 1) was typed: shown
    // as "#,#0", the sums and the delay interest follow.  The message to
    // show when the cell holds no amount or the sums cannot be made.
    QString costEdited(int row, int column, const QString& text);

    // Enter on a date cell of the cases or the limitation dates: six or
    // eight digits are taken as the date, an empty cell or a date asks for
    // the picker (with the date it opens on), anything else is refused.
    struct DateEnter {
        enum class Step { Taken, Pick, Refused } step = Step::Refused;
        QDate date;          // Pick: the date the picker shows
        QString message;     // Refused
    };
    DateEnter enterOnDate(BondGrid grid, int row, int column);
    // The picker's date written into its cell.
    void datePicked(BondGrid grid, int row, int column, const QDate& date);

    // The courts whose region holds the text typed into a case's court cell;
    // false (and the list is left as it was) when nothing is typed.  Throws
    // DbError.
    bool lookUpCourts(int row, const QString& text);
    int courtRow() const { return courtRow_; }           // the case row of the list
    const QVector<Court>& courts() const { return courts_; }
    // The court of the list's row `index` into its case row; false when the
    // list serves no case row.
    bool takeCourt(int index);

    // ------------------------------------------------- unsaved edits and saves
    bool hasUnsavedEdits() const { return dirty_[0] || dirty_[1] || dirty_[2]; }
    bool isDirty(BondGrid grid) const { return dirty_[int(grid)]; }
    // The question asked before unsaved edits go; it names the grids.
    QString unsavedQuestion() const;
    enum class UnsavedAnswer { Save, Drop, Keep };
    // True when nothing is unsaved, or the answer drops the edits, or saves
    // them all (each dirty grid in turn, stopping at the first refusal, whose
    // message goes to `refusal`).  `ask` is asked only with unsaved edits.
    bool maySwitch(const std::function<UnsavedAnswer(const QString& question)>& ask, QString* refusal);
    // Drops the unsaved edits without a question (the customer is gone).
    void discardEdits();
    // Saves one grid of the shown customer: false with the message to show
    // (empty while no customer is shown) when it was refused; on success the
    // grid shows what is stored now and the others keep their edits.
    bool save(BondGrid grid, QString* message);

    // ------------------------------------------------- the notice
    // Every own company (자사), the first one chosen.  Throws DbError.
    void loadCompanies();
    const QVector<BondCompany>& companies() const { return companies_; }
    int companyIndex() const { return companyIndex_; }
    void setCompanyIndex(int index);
    BondCompany company() const;
    BondNoticeKind noticeKind() const { return kind_; }
    void setNoticeKind(BondNoticeKind kind);
    DelayBasis delayBasis() const { return basis_; }
    void setDelayBasis(DelayBasis basis);
    QDate deadline() const { return deadline_; }
    void setDeadline(const QDate& date);
    // The manual line of the delay interest: its start date and its yearly
    // rate in ten-thousandths; each setting computes the interest again.
    QDate manualFrom() const { return manualFrom_; }
    int manualRate() const { return manualRate_; }
    void setManual(const QDate& from, int rateUnits);
    void setManualFrom(const QDate& date) { setManual(date, manualRate_); }
    void setManualRate(int rateUnits) { setManual(manualFrom_, rateUnits); }
    QString consultantPhone() const { return phone_; }
    void setConsultantPhone(const QString& phone);
    const PrintOffsets& printOffsets() const { return offsets_; }
    void setPrintOffsets(const PrintOffsets& offsets);

    BondRunSettings runSettings() const;
    // The letter of the shown customer (nothing while none is shown).
    std::optional<BondLetter> shownLetter() const;
    // The letters a print sends: the shown customer's, or one for every
    // customer of the list.  Empty with the message to show when there is
    // none.  Throws DbError.
    QVector<BondLetter> lettersToPrint(bool shownOnly, const QStringList& list, QString* refusal) const;
    // `copies` pages of a letter in one document.
    PrintDocument noticeDocument(const BondLetter& letter, int copies) const;

signals:
    void customerChanged(const QString& number);
    // The record's grids were shown afresh (a customer shown or loaded).
    void recordShown();
    // A grid was saved and shows what is stored now.
    void gridSaved(BondGrid grid);
    // Cells of a grid changed (its rows and columns too when it grew).
    void gridChanged(BondGrid grid);
    void dirtyChanged(bool dirty);
    void courtsChanged();
    // The delay interest and its two grids were computed again.
    void delayChanged();
    void manualFromChanged(const QDate& date);
    void companiesChanged();
    // Whatever the shown letter reads changed: the preview follows.
    void letterChanged();

private:
    void showRecord();
    void recomputeDelay();
    void setDirty(BondGrid grid, bool dirty);
    void setAllClean();

    DbConnection& db_;
    QString shown_;
    std::optional<BondCustomer> customer_;
    BondRecord record_;
    TextGrid cases_, limitations_, costs_, automatic_, manual_, courtRows_;
    DelayTable delay_;
    bool dirty_[3] = {false, false, false};
    // While the grids are replaced, what the views send back is no edit.
    bool loading_ = false;
    QVector<Court> courts_;
    int courtRow_ = -1;
    QVector<BondCompany> companies_;
    int companyIndex_ = -1;
    BondNoticeKind kind_ = BondNoticeKind::LegalProceedings;
    DelayBasis basis_ = DelayBasis::Manual;
    QDate deadline_, manualFrom_;
    int manualRate_ = kAutomaticRate;
    QString phone_;
    PrintOffsets offsets_;
};
