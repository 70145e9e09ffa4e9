/*
 * Picks the XLSX or the XLS reader for a file from its first eight bytes and hands back a reader
 * that has already loaded it. openWorkbook asks sniffWorkbook first, falls back to the file name
 * when the bytes decide nothing, and passes on the chosen reader's own message on failure.
 */
#include "workbook/workbook.h"

#include <QFile>
#include <QFileInfo>

namespace workbook {

WorkbookReader::~WorkbookReader() = default;

std::vector<SheetCell> WorkbookReader::cells() const
{
    std::vector<SheetCell> all;
    const int n = cellCount();
    all.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        all.push_back(cell(i));
    return all;
}

WorkbookKind sniffWorkbook(const QByteArray& head)
{
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return WorkbookKind::Xlsx;
    static const char cfb[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (head.startsWith(QByteArray(cfb, 8)))
        return WorkbookKind::Xls;
    // A bare BIFF8 stream starts with its BOF record (id 0x0809).
    if (head.size() >= 4 && uchar(head[0]) == 0x09 && uchar(head[1]) == 0x08)
        return WorkbookKind::Xls;
    return WorkbookKind::Unknown;
}

std::unique_ptr<WorkbookReader> openWorkbook(const QString& path, QString* error)
{
    QByteArray head;
    QFile file(path);
    // A missing or unreadable file leaves head empty; the name then picks the reader, and that
    // reader's open() reports the failure.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        head = file.read(8);
    file.close();

    WorkbookKind kind = sniffWorkbook(head);
    if (kind == WorkbookKind::Unknown)
        kind = QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
                   ? WorkbookKind::Xls : WorkbookKind::Xlsx;
    std::unique_ptr<WorkbookReader> reader =
        kind == WorkbookKind::Xls ? createXlsReader() : createXlsxReader();
    if (!reader->open(path)) {
        if (error)
            *error = reader->errorMessage();
        return nullptr;
    }
    if (error)
        error->clear();
    return reader;
}

} // namespace workbook
