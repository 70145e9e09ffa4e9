// The record grids of the bond tab as text grids: the cases (sgAccident), the
// limitation dates (sgNoEffect) and the legal costs (sgRuleMoney).  Every
// stored row gets a place: the case grid has at least four rows and one empty
// row below the last case, the limitation grid a column per stored row, the
// cost grid a column per stage (at least three).
#pragma once

#include "core/text_grid.h"
#include "documents/bond_record.h"

// sgAccident: row 0 the titles, one row per case.
inline constexpr int kCaseColumns = 8;
enum CaseColumn { kTitleCol, kNumberCol, kNameCol, kCourtCol, kServedCol, kFinalisedCol, kEnteredCol, kOtherCol };
TextGrid CaseGrid(const QVector<BondCase>& cases);
QVector<BondCase> CasesFromGrid(const TextGrid& grid);

// sgNoEffect: column 0 the titles ("시효 소멸일", "시효 소멸 연장일"), one
// column per limitation row.
TextGrid LimitationGrid(const QVector<BondLimitation>& rows);
QVector<BondLimitation> LimitationsFromGrid(const TextGrid& grid);

// sgRuleMoney: row 0 the stage titles, column 0 the row titles; rows 1-4 the
// amounts, row 5 each stage's sum, row 6 (column 1) the sum of all stages.
enum CostRow { kServiceRow = 1, kAdvanceRow, kAdditionalRow, kOtherRow, kStageSumRow, kTotalRow };
TextGrid CostGrid(const QVector<BondCostStage>& stages);
// The stages to store (the column number is the stage); empty columns are
// passed over.  A stage with amounts but no 인지및송달료, or a cell that is
// not a whole amount, gives the message naming it.
QString CostStagesFromGrid(const TextGrid& grid, QVector<BondCostStage>* stages);
// Rewrites the sums (rows 5 and 6) from rows 1-4 (a stage without amounts
// shows none; the total shows once a stage has amounts); false with the
// message when a cell is not a whole amount (the sums are left as they were).
bool RecomputeCostSums(TextGrid& grid, QString* message);
// The sum of all stages as the grid shows it (row 6, column 1); false when empty.
bool CostTotal(const TextGrid& grid, qint64* total);
