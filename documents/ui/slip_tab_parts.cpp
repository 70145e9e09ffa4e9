/*
 * Supplies what the slip tabs have in common: tidy amount entry, reading the lump sum choice from
 * its controls, the default preview output and the last step of a print run.
 */
#include "documents/ui/slip_tab_parts.h"

#include "core/helpers.h"
#include "print/print_output.h"
#include "widgets/msgbox.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

void ReformatAmountEdit(QLineEdit* edit) {
    // Empty text counts as zero; text that is no amount stays as typed.
    const auto amount = Won::ParseRounded(edit->text(), Won::Empty::Zero);
    if (!amount)
        return;
    const QString formatted = amount->padded(14);
    // setText() emits textChanged, which prepare() connects to this function; the comparison ends
    // the second pass.
    if (formatted == edit->text())
        return;
    edit->setText(formatted);
    edit->setCursorPosition(int(formatted.size()));
}

void LumpSumControls::prepare() {
    deadline->setDate(Today());
    // Captures the edit and not this, so the connection still holds after the struct is copied.
    QObject::connect(money, &QLineEdit::textChanged, money, [e = money] { ReformatAmountEdit(e); });
}

LumpSumChoice LumpSumControls::choice() const {
    LumpSumChoice c;
    // Once is also the answer when no button is checked.
    c.mode = fixed->isChecked()   ? LumpSumChoice::Mode::Fixed
             : ratio->isChecked() ? LumpSumChoice::Mode::Ratio
                                  : LumpSumChoice::Mode::Once;
    c.fixedAmount = money->text().trimmed();
    c.ratio = percent->value();
    c.deadline = deadline->date();
    return c;
}

PrintOutputFactory PreviewOutputFactory() {
    return [](QWidget* parent) { return std::make_unique<PreviewOutput>(parent); };
}

bool PrintPreparedRun(DbConnection& db, const PrintOutputFactory& factory, QWidget* owner,
                      const PrintDocument& document, const QVector<StatusLogRow>& log) {
    auto output = factory(owner);
    QString message;
    if (FinishSlipRun(db, *output, document, log, &message))
        return true;
    if (!message.isEmpty())
        ZRSys->Dlg->ShowError(message);
    return false;
}

