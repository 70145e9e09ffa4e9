/*
 * Stacks two arrow buttons without gaps and passes their clicks on as the control's own signals,
 * so users need not connect to the buttons themselves.
 */
#include "widgets/spin_button.h"

#include <QToolButton>
#include <QVBoxLayout>

TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    up_->setObjectName("up");
    down_->setObjectName("down");
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedHeight(13);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Clicking an arrow leaves the keyboard focus in the field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &TSpinButton::upClick);
    connect(down_, &QToolButton::clicked, this, &TSpinButton::downClick);
}
