/*
 * Sends a recorded document to a preview dialog or a PDF file, in both cases by handing
 * RenderDocument a QPrinter set to A4 portrait.
 */
#include "print/print_output.h"

#include "core/safe_files.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

void PrepareA4(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Puts the origin at the corner of the sheet instead of the printer's margin, as the canvas
    // positions expect.
    printer.setFullPage(true);
}

}  // namespace

bool PreviewOutput::print(const PrintDocument& doc) {
    QPrinter printer(QPrinter::HighResolution);
    PrepareA4(printer);
    if (!doc.title.isEmpty())
        printer.setDocName(doc.title);
    QPrintPreviewDialog dialog(&printer, parent_);
    dialog.setWindowTitle(doc.title.isEmpty() ? QStringLiteral("미리보기") : doc.title);
    bool rendered = true;
    // The dialog asks for the pages again whenever it needs them, so `rendered` holds the result
    // of the latest run. Capturing locals by reference works because exec() returns before they
    // go.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
        // Set again on each run, since the page setup in the dialog can change the printer.
        p->setFullPage(true);
        rendered = RenderDocument(doc, p);
    });
    // The dialog closes as accepted only after its print button printed.
    return dialog.exec() == QDialog::Accepted && rendered;
}

bool PdfOutput::print(const PrintDocument& doc) {
    // Made readable by its owner only before the printer writes into it.
    if (!files::CreatePrivateFile(path_)) {
        error_ = QStringLiteral("PDF 파일을 쓸 수 없습니다: ") + path_;
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path_);
    PrepareA4(printer);
    if (!doc.title.isEmpty())
        printer.setDocName(doc.title);
    if (!RenderDocument(doc, &printer)) {
        error_ = QStringLiteral("PDF 파일을 쓸 수 없습니다: ") + path_;
        return false;
    }
    // Clears the message of an earlier failure, so error() speaks of the last print() only.
    error_.clear();
    return true;
}
