// The XLS reader behind the common workbook interface: the first worksheet
// of the workbook, as the card purchase import reads it.
#include "workbook.h"
#include "xls_reader.h"

namespace imports {

namespace {

class XlsWorkbookReader final : public WorkbookReader {
public:
    bool open(const QString& path) override
    {
        file_.setFileName(path);
        const bool ok = file_.open();
        sheet_ = ok ? file_.worksheet(0) : nullptr;
        return ok;
    }
    bool openData(const QByteArray& data) override
    {
        const bool ok = file_.openData(data);
        sheet_ = ok ? file_.worksheet(0) : nullptr;
        return ok;
    }
    QString errorMessage() const override { return file_.errorMessage(); }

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
    TxlsFile file_;
    const TxlsWorkSheet* sheet_ = nullptr;
};

} // namespace

std::unique_ptr<WorkbookReader> createXlsReader()
{
    return std::make_unique<XlsWorkbookReader>();
}

} // namespace imports
