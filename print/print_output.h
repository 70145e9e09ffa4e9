// Where a recorded document goes: the print preview (from which the user
// prints), a PDF file, or — in tests — a stand-in.  print() answers whether
// the job ended with the document printed; a cancelled preview or a failed
// device is false.
#pragma once

#include "print/print_canvas.h"

class QWidget;

class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    virtual bool print(const PrintDocument& doc) = 0;
    // Why the last print() returned false; empty when the user cancelled.
    virtual QString error() const { return QString(); }
};

// The print preview dialog on the default printer, A4 portrait, full page.
class PreviewOutput : public PrintOutput {
public:
    explicit PreviewOutput(QWidget* parent) : parent_(parent) {}
    bool print(const PrintDocument& doc) override;

private:
    QWidget* parent_;
};

// A PDF file, A4 portrait, full page.
class PdfOutput : public PrintOutput {
public:
    explicit PdfOutput(QString path) : path_(std::move(path)) {}
    bool print(const PrintDocument& doc) override;
    QString error() const override { return error_; }

private:
    QString path_;
    QString error_;
};
