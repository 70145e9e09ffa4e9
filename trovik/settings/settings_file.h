// TrovikCfg.ini as an ini document, for the settings readers and the
// settings exports.
#pragma once

#include "core/ini/ini_file.h"

#include <optional>

namespace trovik {

// The file as a document, or nothing when it cannot be read.
std::optional<ini::Document> Load_Settings_Document();
// Writes the document back in one step, owner-only.  False on failure.
bool Write_Settings_Document(const ini::Document& doc);
// Logs the missing file (-33), with the reader's name when routine is given.
void Log_Settings_Missing(const char* routine);

}  // namespace trovik
