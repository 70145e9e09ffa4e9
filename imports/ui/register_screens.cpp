#include "imports/ui/register_screens.h"

#include "imports/ui/cms_form.h"
#include "shell/main_frame.h"
#include "widgets/msgbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

using imports::ImportKind;
using imports::ImportOutcome;

namespace {

void showOutcome(TfrmMain& frame, const ImportOutcome& out) {
    if (!out.title.isEmpty())
        frame.Panel14->setText(out.title);
    // a title panel hidden by one job stays hidden for the later ones
    if (out.hideTitle)
        frame.Panel14->hide();
    frame.lbNoCustom->addItems(out.lines);
    if (!out.closing.isEmpty()) {
        frame.lbAlim->setText(out.closing);
        frame.lbAlim->show();
        frame.lbAlim->raise();
    }
    frame.pnSerialIncom->show();
    frame.pnSerialIncom->raise();
}

}  // namespace

ImportOutcome RunImportOnFrame(TfrmMain& frame, ImportKind kind, const QString& path) {
    imports::ImportContext context{frame.acSocket, frame.engine(), frame.sgHalbu, frame.UserCode,
                                   frame.lbOfficeCode ? frame.lbOfficeCode->text() : frame.OfficeCode, {}};
    if (kind == ImportKind::Returns) {
        const ImportOutcome out = imports::RunImport(kind, context, path);
        if (out.error.isEmpty() && !out.lines.isEmpty()) {
            // the customers passed over, in the result panel
            frame.lbNoCustom->clear();
            frame.lbAlim->hide();
            frame.Panel14->show();
            showOutcome(frame, out);
        }
        if (out.error.isEmpty())
            ZRSys->Dlg->InfoMsg(out.closing, TZRDlgUtils::AppCaption());
        else
            ZRSys->Dlg->InfoMsg(out.error, TZRDlgUtils::AppCaption());
        return out;
    }
    frame.lbNoCustom->clear();
    frame.lbAlim->hide();
    if (kind == ImportKind::Courier || kind == ImportKind::Payer || kind == ImportKind::Card)
        frame.pnSerialIncom->show();
    frame.pbBill->setRange(0, 0);
    frame.pbBill->setValue(0);
    frame.pbBill->show();
    QApplication::processEvents();
    QElapsedTimer painted;
    painted.start();
    context.progress = [&frame, &painted](int position, int maximum) {
        frame.pbBill->setMaximum(std::max(maximum, 1));
        frame.pbBill->setValue(std::min(position, std::max(maximum, 1)));
        // the panel repaints while a long file is walked
        if (painted.elapsed() > 100) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            painted.restart();
        }
        return true;
    };
    const ImportOutcome out = imports::RunImport(kind, context, path);
    frame.pbBill->hide();
    showOutcome(frame, out);
    if (!out.error.isEmpty())
        ZRSys->Dlg->ShowError(out.error);
    return out;
}

void RegisterImportScreens(TfrmMain&) {
    const QList<QPair<QString, ImportKind>> jobs = {
        {"ImportOcrFile", ImportKind::Ocr},         {"ImportNcmsFile", ImportKind::Ncms},
        {"ImportCmsFile", ImportKind::Cms},         {"ImportPayerNumbers", ImportKind::Payer},
        {"ImportCourierFile", ImportKind::Courier}, {"ImportCardPurchaseFile", ImportKind::Card},
    };
    for (const auto& [name, kind] : jobs) {
        const ImportKind k = kind;
        TfrmMain::registerFileJob(name, [k](TfrmMain& frame, const QString& file) { RunImportOnFrame(frame, k, file); });
    }
    TfrmMain::registerScreen("TCMSForm", [](TfrmMain& frame) -> QWidget* { return new TCMSForm(frame.acSocket, &frame); });
    TfrmMain::registerJob("ClearReturns", [](TfrmMain& frame) { RunImportOnFrame(frame, ImportKind::Returns, {}); });
}
