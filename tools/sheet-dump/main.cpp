// sheet-dump FILE
//
// Prints, for the sheet that the batch imports read from an XLSX or XLS
// workbook (chosen by the file's content), one line per cell in the order
// the imports visit them: the cell's reference (A1), a tab, and its value
// text exactly as the imports see it (a line break, carriage return or tab
// inside the text is written as \n, \r or \t).  On a file that cannot be
// read it prints the reader's message and exits with status 1.
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <string>

namespace {

std::string columnLetters(int col)
{
    std::string letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: sheet-dump FILE\n");
        return 2;
    }
    QString error;
    std::unique_ptr<workbook::WorkbookReader> reader = workbook::openWorkbook(args[1], &error);
    if (!reader) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    std::string out;
    const int n = reader->cellCount();
    for (int i = 0; i < n; ++i) {
        const workbook::SheetCell cell = reader->cell(i);
        out += columnLetters(cell.col);
        out += std::to_string(cell.row + 1);
        out += '\t';
        for (char c : cell.text.toStdString()) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else
                out += c;
        }
        out += '\n';
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
