// Helpers of the shell's screen tests: answering message boxes, and playing
// a person at the modal dialogs the frame opens.
#pragma once

#include "widgets/msgbox.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <functional>

// Answers every box with its first offered button of Ok, Yes, No, Cancel
// (or `answer` when set) and records it.
inline void AnswerBoxes(QMessageBox::StandardButton answer = QMessageBox::NoButton) {
    ZRSys->Dlg->clearShown();
    ZRSys->Dlg->setAnswerer([answer](const ShownBox& box) {
        if (answer != QMessageBox::NoButton && box.buttons.testFlag(answer))
            return answer;
        for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            if (box.buttons.testFlag(b))
                return b;
        return QMessageBox::NoButton;
    });
}

inline QStringList ShownTexts() {
    QStringList out;
    for (const ShownBox& b : ZRSys->Dlg->shown())
        out << b.text;
    return out;
}

// Each time a dialog of type D is shown, the next step runs on it (after the
// dialog has settled); without a step left the dialog is rejected.
template <class D>
class DialogDriver : public QObject {
public:
    using Step = std::function<void(D&)>;
    DialogDriver() { qApp->installEventFilter(this); }
    ~DialogDriver() override { qApp->removeEventFilter(this); }
    void add(Step step) { steps_.append(std::move(step)); }
    int shows() const { return shows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* d = qobject_cast<D*>(watched)) {
                ++shows_;
                Step step = steps_.isEmpty() ? Step([](D& dd) { dd.reject(); }) : steps_.takeFirst();
                QPointer<D> guard = d;
                QTimer::singleShot(0, d, [guard, step] {
                    if (guard)
                        step(*guard);
                });
            }
        }
        return false;
    }

private:
    QList<Step> steps_;
    int shows_ = 0;
};
