// libFuzzer target for the XLS reader: any bytes, as a compound file or a
// bare BIFF stream.  A load either fails with a message or gives worksheets
// whose every cell can be read.
#include "workbook/workbook.h"
#include "workbook/xls_reader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    workbook::TxlsFile file;
    if (!file.openData(bytes)) {
        if (file.errorMessage().isEmpty() || file.worksheetCount() != 0)
            std::abort();
        return 0;
    }
    for (int s = 0; s < file.worksheetCount(); ++s) {
        const workbook::TxlsWorkSheet* sheet = file.worksheet(s);
        size_t total = 0;
        for (const workbook::TbiffCell& cell : sheet->cells()) {
            total += size_t(sheet->cellText(cell).size());
            const workbook::TbiffCell* found = sheet->cell(cell.row, cell.col);
            if (cell.col <= 255 && !found)
                std::abort();
            (void)sheet->cellKind(cell);
            (void)sheet->asDateTime(cell);
            (void)sheet->sharedFormulaTokens(cell.row, cell.col);
        }
        (void)sheet->cell(sheet->rowCount(), 0);
        (void)total;
    }
    const auto reader = workbook::createXlsReader();
    if (reader->openData(bytes))
        for (int i = 0; i < reader->cellCount(); ++i)
            (void)reader->cell(i);
    return 0;
}
