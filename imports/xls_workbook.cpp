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
        sheet_ = loaded ? file_.worksheet(0) : nullptr;
        if (!loaded)
            error_ = file_.errorMessage();
        else if (!sheet_)
            error_ = QStringLiteral("XLS 파일에 읽을 워크시트가 없습니다");
        else
            error_.clear();
        return sheet_ != nullptr;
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

} // namespace imports
