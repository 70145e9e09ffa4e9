/*
 * Reduces the room a screen demands, either by capping the width its combo boxes ask for or by
 * moving its content into a scroll area. ScrollWhenTooSmall relies on ScrollingPanel to wrap the
 * content.
 */
#include "widgets/screen_fit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QVBoxLayout>

void LetChoiceBoxesShrink(QWidget* root, int chars) {
    if (!root)
        return;
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        // Boxes already on this policy keep their own length, so a second call leaves them alone.
        if (box->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon)
            continue;
        const QComboBox::SizeAdjustPolicy policy = box->sizeAdjustPolicy();
        const int length = box->minimumContentsLength();
        // Measured before the policy changes, so a box that would not get narrower can have both
        // old settings restored.
        const int before = box->minimumSizeHint().width();
        box->setMinimumContentsLength(chars);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (box->minimumSizeHint().width() >= before) {   // short items: it keeps its size
            box->setSizeAdjustPolicy(policy);
            box->setMinimumContentsLength(length);
            continue;
        }
        box->view()->setTextElideMode(Qt::ElideNone);
    }
}

QScrollArea* ScrollingPanel(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(content->objectName() + "Scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // The content grows with the panel, and scroll bars appear only below its minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);   // the fields keep the tab order
    scroll->setWidget(content);
    return scroll;
}

void ScrollWhenTooSmall(QWidget* screen) {
    QLayout* own = screen ? screen->layout() : nullptr;
    if (!own)
        return;
    auto* content = new QWidget;
    content->setObjectName(screen->objectName() + "Content");
    // This must come before the new QVBoxLayout, because a widget holds only one layout and the
    // screen has to give up its own first.
    content->setLayout(own);   // takes the layout and the widgets in it
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ScrollingPanel(content, screen));
}
