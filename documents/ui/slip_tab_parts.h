// What the giro and deposit tabs share: the lump-sum amount group, the amount
// edit that formats itself, and where a run's pages go.
#pragma once

#include "documents/slip_plan.h"
#include "documents/slip_run.h"

#include <QWidget>
#include <functional>
#include <memory>

class PrintOutput;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The amount edit shows its amount as "#,#0" right-aligned in 14, the caret
// at the end; a text that is no amount is left as typed (the run says so).
void ReformatAmountEdit(QLineEdit* edit);

// The controls that choose the lump-sum amount and its deadline.
struct LumpSumControls {
    QDateEdit* deadline = nullptr;
    QGroupBox* group = nullptr;
    QRadioButton* fixed = nullptr;
    QRadioButton* ratio = nullptr;
    QRadioButton* once = nullptr;
    QLineEdit* money = nullptr;
    QSpinBox* percent = nullptr;

    // Sets the deadline to today and makes the amount edit format itself.
    void prepare();
    LumpSumChoice choice() const;
};

// Makes the output of one print run; the default is the print preview.
using PrintOutputFactory = std::function<std::unique_ptr<PrintOutput>(QWidget* parent)>;
PrintOutputFactory PreviewOutputFactory();

// Sends a prepared run to a new output of `factory` and writes its log rows
// once it has printed (FinishSlipRun); a failure is shown in a box (nothing
// when the user cancelled the preview).  False when nothing was printed.
// Throws DbError.
bool PrintPreparedRun(DbConnection& db, const PrintOutputFactory& factory, QWidget* owner,
                      const PrintDocument& document, const QVector<StatusLogRow>& log);

