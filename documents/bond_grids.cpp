/*
 * Converts the bond record's cases, limitation dates and legal costs into text grids and reads
 * edited grids back into records. Row 0 or column 0 holds titles, so the data loops start at 1.
 * The cost grid also carries derived cells: RecomputeCostSums rewrites them from the amounts, and
 * CostTotal reads the last one back, so the sums must be recomputed after an amount changes and
 * before the total is used.
 */
#include "documents/bond_grids.h"

#include "core/helpers.h"
#include "core/won.h"

namespace {

const QStringList kCaseTitles = {"채무명의 외", "사건번호", "사건명", "관할 법원", "송달일", "확정(선고)일", "판결문기재일", "기타"};
const QStringList kCostTitles = {"인지및송달료", "예납비용", "추납비용", "기타비용", "합계", "총합계"};

bool Blank(const QString& s) { return s.trimmed().isEmpty(); }

QString Padded(qint64 v) { return Won(v).padded(14); }

}  // namespace

TextGrid CaseGrid(const QVector<BondCase>& cases) {
    // One title row plus the data rows: no cases give 1 + max(4, 1) = 5 rows, four cases give 1 +
    // max(4, 5) = 6, the last one empty.
    TextGrid g(kCaseColumns, 1 + qMax(4, int(cases.size()) + 1));
    g.setHeader(kCaseTitles);
    for (int i = 0; i < cases.size(); ++i) {
        const BondCase& c = cases[i];
        g.setRow(i + 1, {c.title, c.number, c.name, c.court, c.served, c.finalised, c.entered, c.other});
    }
    return g;
}

QVector<BondCase> CasesFromGrid(const TextGrid& g) {
    QVector<BondCase> out;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QStringList& c = g.row(r);
        out.push_back({c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5), c.value(6),
                       c.value(7)});
    }
    // Only empty rows at the end go. An empty row between two cases comes back as an empty case,
    // so the later ones keep their order and row.
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

TextGrid LimitationGrid(const QVector<BondLimitation>& rows) {
    // Without stored rows there is still one empty column to type into.
    TextGrid g(1 + qMax(1, int(rows.size())), 2);
    g.setCell(0, 0, "시효 소멸일");
    g.setCell(1, 0, "시효 소멸 연장일");
    for (int i = 0; i < rows.size(); ++i) {
        g.setCell(0, i + 1, rows[i].expires);
        g.setCell(1, i + 1, rows[i].extended);
    }
    return g;
}

// Every column after the titles comes back, the empty ones too, so the result has at least one
// entry for a grid made by LimitationGrid.
QVector<BondLimitation> LimitationsFromGrid(const TextGrid& g) {
    QVector<BondLimitation> out;
    for (int c = 1; c < g.columnCount(); ++c)
        out.push_back({g.cell(0, c), g.cell(1, c)});
    return out;
}

TextGrid CostGrid(const QVector<BondCostStage>& stages) {
    // stage n in column n when that column is free, else after the last
    QVector<int> columns;
    // Index 0 is the title column, taken from the start. The size is therefore always one past the
    // last column given out, which is the next free column at the end.
    QVector<bool> used(1, true);
    for (const BondCostStage& s : stages) {
        int col = s.stage;
        // Stages 2, 2 and 0 go to columns 2, 3 and 4: the first fits, the second finds its column
        // taken, the third is out of range. The upper limit keeps a stray stage number from making
        // a huge grid. CostStagesFromGrid later takes the column as the stage, so a moved stage is
        // read back under its new number.
        if (col < 1 || col > 1000 || (col < used.size() && used[col]))
            col = int(used.size());
        if (col >= used.size())
            used.resize(col + 1, false);
        used[col] = true;
        columns << col;
    }
    const int count = qMax(3, int(used.size()) - 1);
    TextGrid g(1 + count, 7);
    for (int c = 1; c <= count; ++c)
        g.setCell(0, c, QString::number(c) + "차 비용");
    for (int r = 1; r <= 6; ++r)
        g.setCell(r, 0, kCostTitles[r - 1]);
    for (int i = 0; i < stages.size(); ++i) {
        const BondCostStage& s = stages[i];
        const int c = columns[i];
        g.setCell(kServiceRow, c, Padded(s.service));
        g.setCell(kAdvanceRow, c, Padded(s.advance));
        g.setCell(kAdditionalRow, c, Padded(s.additional));
        g.setCell(kOtherRow, c, Padded(s.other));
    }
    QString ignored;
    RecomputeCostSums(g, &ignored);
    return g;
}

namespace {

// A blank cell counts as 0. On failure value is left alone and message names the stage and the row
// title; row is a CostRow, hence the - 1 into the titles.
bool ReadCost(const QString& cell, qint64* value, QString* message, int column, int row) {
    if (Blank(cell)) {
        *value = 0;
        return true;
    }
    if (const auto amount = Won::Parse(cell)) {
        *value = amount->value();
        return true;
    }
    *message = QStringLiteral("%1차 비용의 %2이(가) 금액이 아닙니다: %3")
                   .arg(column)
                   .arg(kCostTitles[row - 1], cell.trimmed());
    return false;
}

}  // namespace

QString CostStagesFromGrid(const TextGrid& g, QVector<BondCostStage>* stages) {
    // A refusal can come after earlier columns were already added, so the stages count only when
    // the returned message is empty.
    stages->clear();
    QString message;
    for (int c = 1; c < g.columnCount(); ++c) {
        bool any = false;
        for (int r = kServiceRow; r <= kOtherRow; ++r)
            any = any || !Blank(g.cell(r, c));
        if (!any)
            continue;
        if (Blank(g.cell(kServiceRow, c)))
            return QStringLiteral("%1차 비용의 인지및송달료가 비어 있습니다. 금액(없으면 0)을 넣으십시오.").arg(c);
        BondCostStage s;
        s.stage = c;
        if (!ReadCost(g.cell(kServiceRow, c), &s.service, &message, c, kServiceRow) ||
            !ReadCost(g.cell(kAdvanceRow, c), &s.advance, &message, c, kAdvanceRow) ||
            !ReadCost(g.cell(kAdditionalRow, c), &s.additional, &message, c, kAdditionalRow) ||
            !ReadCost(g.cell(kOtherRow, c), &s.other, &message, c, kOtherRow))
            return message;
        stages->push_back(s);
    }
    return QString();
}

bool RecomputeCostSums(TextGrid& g, QString* message) {
    // All amounts are read before the first sum is written; otherwise a bad cell in a later column
    // would leave the sums half rewritten.
    QVector<qint64> sums;
    QVector<bool> filled;
    qint64 total = 0;
    for (int c = 1; c < g.columnCount(); ++c) {
        qint64 sum = 0;
        bool any = false;
        for (int r = kServiceRow; r <= kOtherRow; ++r) {
            qint64 v = 0;
            if (!ReadCost(g.cell(r, c), &v, message, c, r))
                return false;
            sum += v;
            // A typed 0 makes the stage filled and a blank does not, though both add 0 to the sum.
            any = any || !Blank(g.cell(r, c));
        }
        sums << sum;
        filled << any;
        total += sum;
    }
    // a stage without amounts shows no sum; the total shows once any has one
    for (int c = 1; c < g.columnCount(); ++c)
        g.setCell(kStageSumRow, c, filled[c - 1] ? Padded(sums[c - 1]) : QString());
    g.setCell(kTotalRow, 1, filled.contains(true) ? Padded(total) : QString());
    return true;
}

// When it returns false, total keeps the value the caller gave it.
bool CostTotal(const TextGrid& g, qint64* total) {
    const QString t = g.cell(kTotalRow, 1).trimmed();
    const auto amount = Won::Parse(t);
    if (amount)
        *total = amount->value();
    return amount.has_value();
}
