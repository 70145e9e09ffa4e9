/*
 * Supplies a workbook reader that turns down every input: both ways of opening return false, the
 * message is fixed and the sheet stays empty, so a caller that checks the result takes its failure
 * path.
 */
#include "xlsx_reader.h"

namespace imports {

namespace {
class PendingXlsxReader : public WorkbookReader {
public:
    bool open(const QString&) override { return false; }
    bool openData(const QByteArray&) override { return false; }
    QString errorMessage() const override { return QStringLiteral("XLSX 파일이 아닙니다"); }
    int rowCount() const override { return 0; }
    int columnCount() const override { return 0; }
    int cellCount() const override { return 0; }
    SheetCell cell(int) const override { return {}; }
    QString cellText(int, int) const override { return {}; }
};
} // namespace

std::unique_ptr<WorkbookReader> createXlsxReader()
{
    return std::make_unique<PendingXlsxReader>();
}

} // namespace imports
