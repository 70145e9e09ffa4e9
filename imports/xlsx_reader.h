// Reader of XLSX workbooks (SpreadsheetML packages).
#pragma once

#include "workbook.h"

namespace imports {

class XlsxReader;
std::unique_ptr<WorkbookReader> createXlsxReader();

} // namespace imports
