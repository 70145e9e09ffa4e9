#include "documents/ui/slip_tab_parts.h"

#include "core/helpers.h"
#include "print/print_output.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

void ReformatAmountEdit(QLineEdit* edit) {
    QString formatted;
    try {
        formatted = PadAmount14(UnformatAmount(edit->text().trimmed()));
    } catch (const ConversionError&) {
        return;
    }
    if (formatted == edit->text())
        return;
    edit->setText(formatted);
    edit->setCursorPosition(int(formatted.size()));
}

QWidget* LumpSumControls::build(QWidget* parent, const QStringList& names) {
    auto* box = new QWidget(parent);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    deadline = new QDateEdit(Today(), box);
    deadline->setObjectName(names.value(0));
    deadline->setDisplayFormat("yyyy-MM-dd");
    deadline->setCalendarPopup(true);
    form->addRow(QStringLiteral("일시불 납입기한"), deadline);

    group = new QGroupBox(QStringLiteral("일시불 금액 지정"), box);
    group->setObjectName(names.value(1));
    auto* g = new QVBoxLayout(group);
    fixed = new QRadioButton(QStringLiteral("고정 금액"), group);
    fixed->setObjectName(names.value(2));
    ratio = new QRadioButton(QStringLiteral("총금액에 대한 할인율"), group);
    ratio->setObjectName(names.value(3));
    once = new QRadioButton(QStringLiteral("일시불"), group);
    once->setObjectName(names.value(4));
    once->setChecked(true);
    money = new QLineEdit(group);
    money->setObjectName(names.value(5));
    money->setAlignment(Qt::AlignRight);
    percent = new QSpinBox(group);
    percent->setObjectName(names.value(6));
    percent->setRange(90, 100);
    percent->setValue(95);
    auto* fixedRow = new QHBoxLayout;
    fixedRow->addWidget(fixed);
    fixedRow->addWidget(money);
    auto* ratioRow = new QHBoxLayout;
    ratioRow->addWidget(ratio);
    ratioRow->addWidget(percent);
    ratioRow->addWidget(new QLabel("%", group));
    g->addLayout(fixedRow);
    g->addLayout(ratioRow);
    g->addWidget(once);
    form->addRow(group);
    QObject::connect(money, &QLineEdit::textChanged, money, [e = money] { ReformatAmountEdit(e); });
    return box;
}

LumpSumChoice LumpSumControls::choice() const {
    LumpSumChoice c;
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
