// Opening a written file (an exported workbook, a PDF) or a web page with
// the desktop's default program, as the old desk handed its lists to Excel
// and its join page to the browser.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens `url` with the desktop's program for it; false when the desktop has
// none (the caller says so to the user; the file stays where it was written).
bool OpenWithDesktop(const QUrl& url);
inline bool OpenFileWithDesktop(const QString& path) { return OpenWithDesktop(QUrl::fromLocalFile(path)); }

// When no program opens a written file: where it is, and the question
// whether to open its folder.
QString FileNotOpenedText(const QString& path);
// Opens the folder holding `path` with the desktop's file manager.
bool OpenFolderOfFile(const QString& path);

// Opens a file the desk has just written (an export) with the desktop's
// program for it.  When there is none the file stays written: a box under
// `caption` says where it is and opens its folder when the clerk says yes.
// False when the file itself was not opened.
bool OpenWrittenFile(const QString& path, const QString& caption);

// Tests replace the desktop (and see what would have been opened); an empty
// function puts the desktop back.
void SetDesktopOpener(std::function<bool(const QUrl&)> opener);
