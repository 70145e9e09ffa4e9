// The XLS reader behind the common workbook interface: the first worksheet
// of the workbook, as the card purchase import reads it.
#include "workbook/workbook.h"
#include "workbook/xls_reader.h"

namespace workbook {

namespace {

class XlsWorkbookReader final : public WorkbookReader {
public:
    bool open(const QString& path) override
    {
        file_.setFileName(path);
        return take(file_.open());
    }
    bool openData(const QByteArray& data) override { return take(file_.openData(data)); }
    QString errorMessage() const override { return error_; }

    int rowCount() const override { return sheet_ ? sheet_->rowCount() : 0; }
    int columnCount() const override { return sheet_ ? sheet_->columnCount() : 0; }
    int cellCount() const override { return sheet_ ? int(sheet_->cells().size()) : 0; }
    SheetCell cell(int index) const override
    {
        if (!sheet_ || index < 0 || size_t(index) >= sheet_->cells().size())
            return {};
        const TbiffCell& c = sheet_->cells()[size_t(index)];
        return SheetCell{c.row, c.col, sheet_->cellText(c)};
    }
    QString cellText(int row, int col) const override
    {
        const TbiffCell* c = sheet_ ? sheet_->cell(row, col) : nullptr;
        return c ? sheet_->cellText(*c) : QString();
    }

private:
    // A workbook without a worksheet has nothing the imports could read:
    // that is a failure, not an empty sheet.
    bool take(bool loaded)
    {
        sheet_ = loaded ? firstVisibleSheet() : nullptr;
        if (!loaded)
            error_ = file_.errorMessage();
        else if (!sheet_)
            error_ = QStringLiteral("XLS 파일에 읽을 워크시트가 없습니다");
        else
            error_.clear();
        return sheet_ != nullptr;
    }

    // The first worksheet whose BOUNDSHEET record does not mark it hidden.
    // A worksheet's record is the one that names its position in the
    // stream; failing that, the worksheet records in their order.
    const TxlsWorkSheet* firstVisibleSheet() const
    {
        const std::vector<TxlsBoundSheet>& bound = file_.workbook().globals.boundSheets;
        std::vector<const TxlsBoundSheet*> worksheetRecords;
        for (const TxlsBoundSheet& b : bound)
            if (b.type == 0)
                worksheetRecords.push_back(&b);
        for (int i = 0; i < file_.worksheetCount(); ++i) {
            const TxlsWorkSheet* sheet = file_.worksheet(i);
            const TxlsBoundSheet* record = nullptr;
            for (const TxlsBoundSheet& b : bound)
                if (b.position == sheet->streamPosition()) {
                    record = &b;
                    break;
                }
            if (!record && size_t(i) < worksheetRecords.size())
                record = worksheetRecords[size_t(i)];
            if (!record || record->state == 0)
                return sheet;
        }
        return nullptr;
    }

    TxlsFile file_;
    QString error_;
    const TxlsWorkSheet* sheet_ = nullptr;
};

} // namespace

std::unique_ptr<WorkbookReader> createXlsReader()
{
    return std::make_unique<XlsWorkbookReader>();
}

} // namespace workbook
