/*
 * Keeps the shown customer's record as editable grids and derives the delay interest and the
 * notice from them. show, then load, fill record_, and showRecord rebuilds the grids from it.
 * Edits mark a grid dirty, tidy the typed dates or amounts and, where the interest depends on
 * them, run recomputeDelay, which ends by announcing that the letter changed. save writes one grid
 * and rebuilds only that one from record_. While loading_ is set, the three edited calls ignore
 * what they are told, so a rebuild does not count as typing.
 */
#include "documents/bond_model.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "documents/bond_grids.h"

namespace {

// Relies on the order of CaseColumn: the served, finalised and entered dates are the neighbouring
// columns 4 to 6.
bool IsCaseDate(int column) { return column >= kServedCol && column <= kEnteredCol; }

// Six or eight digits typed into a date cell are a date to write out.
bool IsDigitDate(const QString& trimmed) { return trimmed.size() == 6 || trimmed.size() == 8; }

}  // namespace

BondModel::BondModel(DbConnection& db, QObject* parent)
    : QObject(parent), db_(db), cases_(CaseGrid({})), limitations_(LimitationGrid({})), costs_(CostGrid({})),
      automatic_(EmptyAutomaticDelayGrid()), manual_(EmptyManualDelayGrid()), courtRows_(4, 2),
      deadline_(Today()), manualFrom_(Today()) {
    courtRows_.setHeader({"지방", "지원", "법원", "주소"});
    // Nothing can be connected to the signals yet; the call is there to give delay_ a computed
    // value before the first customer is shown.
    recomputeDelay();
}

// The pointers lead to members that are assigned new contents but never moved, so they stay valid
// as long as the model lives. The row and column counts behind them can change with each rebuild.
TextGrid* BondModel::gridForView(BondView view) {
    switch (view) {
    case BondView::Cases: return &cases_;
    case BondView::Limitations: return &limitations_;
    case BondView::Costs: return &costs_;
    case BondView::AutomaticDelay: return &automatic_;
    case BondView::ManualDelay: return &manual_;
    case BondView::Courts: return &courtRows_;
    }
    return nullptr;
}

// ------------------------------------------------------------ the customer

void BondModel::show(const QString& number) {
    shown_ = BondCustomerNumber(number);
    customer_.reset();
    record_ = BondRecord();
    record_.customer = shown_;
    // Slots see the new number and an empty record_ here, while the grids still hold the former
    // cells until showRecord has run.
    emit customerChanged(shown_);
    showRecord();
}

void BondModel::load() {
    if (shown_.isEmpty())
        return;
    customer_ = LoadBondCustomer(db_, shown_);
    record_ = LoadBondRecord(db_, shown_);
    // Set before showRecord, because the recomputeDelay in there reads manualFrom_.
    manualFrom_ = customer_ && customer_->firstUnpaidDue.isValid() ? customer_->firstUnpaidDue : Today();
    emit manualFromChanged(manualFrom_);
    showRecord();
}

void BondModel::showRecord() {
    // Stays set until the last signal below has gone out, since directly connected slots run
    // inside emit and may report cells back as edits.
    loading_ = true;
    cases_ = CaseGrid(record_.cases);
    limitations_ = LimitationGrid(record_.limitations);
    costs_ = CostGrid(record_.costs);
    setAllClean();
    emit recordShown();
    // Must follow the rebuild: it reads the first case's dates from cases_ and the total from
    // costs_.
    recomputeDelay();
    loading_ = false;
}

// ------------------------------------------------------------ editing

BondModel::CaseEdit BondModel::caseEdited(int row, int column, const QString& text) {
    if (loading_)
        return {};
    setDirty(BondGrid::Cases, true);
    if (IsCaseDate(column)) {
        const QString t = text.trimmed();
        if (IsDigitDate(t))
            cases_.setCell(row, column, NormalizeDate(t));
        // Only these two dates of the first case enter recomputeDelay; the finalised date and the
        // later cases do not.
        if (row == 1 && (column == kServedCol || column == kEnteredCol))
            recomputeDelay();
    }
    emit gridChanged(BondGrid::Cases);
    // In the starting grid of five rows only an edit in row 4 can make a spare row due. If that
    // edit leaves no case at all, none is due.
    return {true, row == cases_.rowCount() - 1 && !CasesFromGrid(cases_).isEmpty()};
}

bool BondModel::keepSpareCaseRow() {
    // Counts up to the last filled row, gaps included. With five rows, a last case in row 3 leaves
    // row 4 spare and nothing is added; a last case in row 4 gives 4 < 4, false, and a row is
    // added.
    const int filled = int(CasesFromGrid(cases_).size());
    if (filled == 0 || filled < cases_.rowCount() - 1)
        return false;
    AddGridRow(cases_);
    emit gridChanged(BondGrid::Cases);
    return true;
}

void BondModel::limitationEdited(int row, int column, const QString& text) {
    if (loading_)
        return;
    // No recomputeDelay follows in this method, as the interest reads nothing from the limitation
    // grid.
    setDirty(BondGrid::Limitations, true);
    const QString t = text.trimmed();
    if (IsDigitDate(t))
        limitations_.setCell(row, column, NormalizeDate(t));
    emit gridChanged(BondGrid::Limitations);
}

QString BondModel::costEdited(int row, int column, const QString& text) {
    if (loading_ || row < kServiceRow || row > kOtherRow || column < 1)
        return {};
    // Marked before the parse because a refused text stays in the grid as an edit. The sums and
    // the interest then keep their former values, and CostStagesFromGrid meets the same text again
    // on save.
    setDirty(BondGrid::Costs, true);
    const auto amount = Won::Parse(text, Won::Empty::Zero);
    if (!amount) {
        emit gridChanged(BondGrid::Costs);
        return QStringLiteral("금액이 아닙니다: ") + text.trimmed();
    }
    costs_.setCell(row, column, amount->text());
    QString message;
    // The cell just written holds an amount by now, so a message here speaks of another cell that
    // still holds a refused text. The sums stay as they were in that case.
    if (RecomputeCostSums(costs_, &message))
        message.clear();
    emit gridChanged(BondGrid::Costs);
    recomputeDelay();
    return message;
}

BondModel::DateEnter BondModel::enterOnDate(BondGrid grid, int row, int column) {
    // Any grid other than Cases is taken as the limitation dates, so callers must not pass Costs.
    TextGrid& cells = grid == BondGrid::Cases ? cases_ : limitations_;
    const QString t = cells.cell(row, column).trimmed();
    DateEnter out;
    if (IsDigitDate(t)) {
        const QString normal = NormalizeDate(t);
        // The date is checked before the cell is written, so a refused entry leaves the typed
        // digits in place and the grid's dirty flag unchanged. step is still Refused from its
        // default.
        if (!TextDate(normal).isValid()) {
            out.message = QStringLiteral("날짜가 아닙니다: ") + t;
            return out;
        }
        cells.setCell(row, column, normal);
        setDirty(grid, true);
        if (grid == BondGrid::Cases && row == 1)
            recomputeDelay();
        emit gridChanged(grid);
        out.step = DateEnter::Step::Taken;
        return out;
    }
    out.date = t.isEmpty() ? Today() : TextDate(t);
    if (!out.date.isValid()) {
        out.message = QStringLiteral("날짜가 아닙니다: ") + t;
        return out;
    }
    out.step = DateEnter::Step::Pick;
    return out;
}

void BondModel::datePicked(BondGrid grid, int row, int column, const QDate& date) {
    const QString text = DateText(date);
    if (grid == BondGrid::Cases) {
        cases_.setCell(row, column, text);
        setDirty(grid, true);
        if (row == 1 && (column == kServedCol || column == kEnteredCol))
            recomputeDelay();
    } else {
        limitations_.setCell(row, column, text);
        setDirty(grid, true);
    }
    emit gridChanged(grid);
}

bool BondModel::lookUpCourts(int row, const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return false;
    // The query comes first: if it throws, the former list and its case row stay together
    // unchanged.
    courts_ = FindCourts(db_, typed);
    courtRows_.setRowCount(1 + qMax(1, int(courts_.size())));
    // Blanked first because with no match the one remaining data row gets nothing written over it
    // and could go on showing a court of the search before.
    for (int r = 1; r < courtRows_.rowCount(); ++r)
        courtRows_.setRow(r, QStringList(4, QString()));
    for (int i = 0; i < courts_.size(); ++i)
        courtRows_.setRow(i + 1, {courts_[i].region, courts_[i].branch, courts_[i].court, courts_[i].address});
    courtRow_ = row;
    emit courtsChanged();
    return true;
}

bool BondModel::takeCourt(int index) {
    // The case grid may have been rebuilt with fewer rows since the lookup, and row 0 holds the
    // titles, so the remembered row is checked again.
    if (courtRow_ < 1 || courtRow_ >= cases_.rowCount())
        return false;
    // index counts from 0 in courts_, one less than the row in courtRows_. An index outside the
    // list, such as that of the blank row shown for no match, writes nothing but still returns
    // true, as the list does serve a case row.
    if (index >= 0 && index < courts_.size()) {
        cases_.setCell(courtRow_, kCourtCol, courts_[index].label());
        setDirty(BondGrid::Cases, true);
        emit gridChanged(BondGrid::Cases);
    }
    return true;
}

// ------------------------------------------------------------ unsaved edits and saves

void BondModel::setDirty(BondGrid grid, bool dirty) {
    // The signal is for the three flags taken together: a second grid becoming dirty emits
    // nothing, and setAllClean emits once at most, when the last dirty flag goes.
    const bool before = hasUnsavedEdits();
    dirty_[int(grid)] = dirty;
    if (hasUnsavedEdits() != before)
        emit dirtyChanged(hasUnsavedEdits());
}

void BondModel::setAllClean() {
    for (BondGrid g : {BondGrid::Cases, BondGrid::Limitations, BondGrid::Costs})
        setDirty(g, false);
}

// Clears only the flags; the typed texts stay in the grids until show or load rebuilds them.
void BondModel::discardEdits() { setAllClean(); }

QString BondModel::unsavedQuestion() const {
    QStringList parts;
    if (isDirty(BondGrid::Cases))
        parts << QStringLiteral("사건내역");
    if (isDirty(BondGrid::Limitations))
        parts << QStringLiteral("시효 소멸 정보");
    if (isDirty(BondGrid::Costs))
        parts << QStringLiteral("법비용 내역");
    return QStringLiteral("저장하지 않은 채권 정보가 있습니다 (%1). 저장하시겠습니까?").arg(parts.join(", "));
}

bool BondModel::maySwitch(const std::function<UnsavedAnswer(const QString&)>& ask, QString* refusal) {
    if (refusal)
        refusal->clear();
    if (!hasUnsavedEdits())
        return true;
    switch (ask(unsavedQuestion())) {
    case UnsavedAnswer::Keep:
        return false;
    case UnsavedAnswer::Drop:
        setAllClean();
        return true;
    case UnsavedAnswer::Save:
        break;
    }
    // each dirty grid in turn; one refused keeps the rest unsaved too
    QString message;
    // save empties message on success, so after the loop it holds the refusal that stopped it, if
    // there was one.
    for (BondGrid g : {BondGrid::Cases, BondGrid::Limitations, BondGrid::Costs})
        if (isDirty(g) && !save(g, &message))
            break;
    if (refusal)
        *refusal = message;
    // The flags decide and not the message, because save can refuse with an empty text when no
    // customer is shown.
    return !hasUnsavedEdits();
}

bool BondModel::save(BondGrid grid, QString* message) {
    QString refusal;
    if (shown_.isEmpty()) {
        if (message)
            *message = refusal;
        return false;
    }
    const QString office = customer_ ? customer_->office : QString();
    bool saved = false;
    switch (grid) {
    // The rebuild below reads record_, so the save calls in this switch must leave the stored rows
    // in it.
    case BondGrid::Cases: saved = SaveBondCases(db_, record_, office, CasesFromGrid(cases_), &refusal); break;
    case BondGrid::Limitations:
        saved = SaveBondLimitations(db_, record_, office, LimitationsFromGrid(limitations_), &refusal);
        break;
    case BondGrid::Costs: {
        QVector<BondCostStage> stages;
        refusal = CostStagesFromGrid(costs_, &stages);
        // Costs that cannot be read are never sent to the database; saved stays false and the
        // message from the grid is passed on.
        if (refusal.isEmpty())
            saved = SaveBondCosts(db_, record_, office, stages, &refusal);
        break;
    }
    }
    if (message)
        *message = saved ? QString() : refusal;
    if (!saved)
        return false;
    // the grid shows what is stored now; the other grids keep their edits
    loading_ = true;
    switch (grid) {
    case BondGrid::Cases: cases_ = CaseGrid(record_.cases); break;
    case BondGrid::Limitations: limitations_ = LimitationGrid(record_.limitations); break;
    case BondGrid::Costs: costs_ = CostGrid(record_.costs); break;
    }
    // Cleared before gridSaved, so slots of that signal already find the grid clean.
    setDirty(grid, false);
    emit gridSaved(grid);
    recomputeDelay();
    loading_ = false;
    return true;
}

// ------------------------------------------------------------ the delay interest

void BondModel::recomputeDelay() {
    DelayInputs in;
    in.today = Today();
    if (customer_) {
        in.principal = customer_->balance;
        // With nothing unpaid the overdue time starts today, as it does without customer data.
        in.firstOverdue = customer_->firstUnpaidDue.isValid() ? customer_->firstUnpaidDue : in.today;
    } else {
        in.firstOverdue = in.today;
    }
    in.served = TextDate(cases_.cell(1, kServedCol).trimmed());
    in.judged = TextDate(cases_.cell(1, kEnteredCol).trimmed());
    // Takes the total as the grid shows it, not the amounts, so RecomputeCostSums has to run
    // first. While a cell is refused, the former total goes on counting.
    in.hasCosts = CostTotal(costs_, &in.legalCosts);
    in.manualFrom = manualFrom_;
    in.manualRate = manualRate_;
    delay_ = ComputeDelay(in);
    // With a number shown but no customer data loaded yet, the grids are still filled, from the
    // inputs as they stand.
    if (shown_.isEmpty()) {
        automatic_ = EmptyAutomaticDelayGrid();
        manual_ = EmptyManualDelayGrid();
    } else {
        FillDelayGrids(delay_, automatic_, manual_);
    }
    emit delayChanged();
    emit letterChanged();
}

void BondModel::setManual(const QDate& from, int rateUnits) {
    // A date set again unchanged is not announced, but the interest is computed in either case.
    // manualFromChanged goes out before that, so its slots still see the former delay_. rateUnits
    // of 1200 means 12 percent a year.
    const bool moved = from != manualFrom_;
    manualFrom_ = from;
    manualRate_ = rateUnits;
    if (moved)
        emit manualFromChanged(from);
    recomputeDelay();
}

// ------------------------------------------------------------ the notice

void BondModel::loadCompanies() {
    companies_ = LoadBondCompanies(db_);
    // Each load goes back to the first company, whatever was chosen before; -1 stands for none.
    companyIndex_ = companies_.isEmpty() ? -1 : 0;
    emit companiesChanged();
    emit letterChanged();
}

void BondModel::setCompanyIndex(int index) {
    companyIndex_ = index;
    emit letterChanged();
}

// setCompanyIndex stores any number unchecked; the range is tested here, so -1 or an index past
// the end gives an empty company.
BondCompany BondModel::company() const {
    return companyIndex_ >= 0 && companyIndex_ < companies_.size() ? companies_[companyIndex_] : BondCompany();
}

void BondModel::setNoticeKind(BondNoticeKind kind) {
    kind_ = kind;
    emit letterChanged();
}

void BondModel::setDelayBasis(DelayBasis basis) {
    basis_ = basis;
    emit letterChanged();
}

void BondModel::setDeadline(const QDate& date) {
    deadline_ = date;
    emit letterChanged();
}

void BondModel::setConsultantPhone(const QString& phone) {
    phone_ = phone.trimmed();
    emit letterChanged();
}

void BondModel::setPrintOffsets(const PrintOffsets& offsets) {
    offsets_ = offsets;
    // The letter itself holds no offsets, as noticeDocument applies them; the signal lets a
    // preview be drawn again.
    emit letterChanged();
}

BondRunSettings BondModel::runSettings() const {
    BondRunSettings s;
    s.kind = kind_;
    s.basis = basis_;
    s.company = company();
    s.deadline = deadline_;
    s.manualRate = manualRate_;
    s.consultantPhone = phone_;
    // Taken at the time of the call, so one settings object gives a whole list of letters the same
    // day.
    s.today = Today();
    return s;
}

std::optional<BondLetter> BondModel::shownLetter() const {
    if (shown_.isEmpty())
        return std::nullopt;
    // Before load, or when no customer data was found, the letter carries just the number. delay_
    // follows the grids as they stand, so unsaved dates and costs already count in it.
    BondCustomer c;
    if (customer_)
        c = *customer_;
    else
        c.number = shown_;
    return ComposeBondLetter(c, delay_, runSettings());
}

QVector<BondLetter> BondModel::lettersToPrint(bool shownOnly, const QStringList& list, QString* refusal) const {
    QVector<BondLetter> letters;
    if (shownOnly) {
        if (const auto letter = shownLetter())
            letters << *letter;
    } else {
        // These letters are not given delay_, so unsaved edits of the shown customer do not reach
        // them, unlike the letter above.
        letters = BondLettersForList(db_, list, runSettings());
    }
    if (refusal)
        *refusal = letters.isEmpty() ? QStringLiteral("출력할 고객이 없습니다.") : QString();
    return letters;
}

PrintDocument BondModel::noticeDocument(const BondLetter& letter, int copies) const {
    return BondNoticeDocument(letter, offsets_, copies);
}
