/*
 * Sends URLs to the desktop through one replaceable function. OpenWithDesktop is the single way
 * out, so a replacement set with SetDesktopOpener also catches files and folders.
 */
#include "widgets/desktop_open.h"

#include "widgets/msgbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
// Built on first use, so it can be set at any point of startup.
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}
}  // namespace

bool OpenWithDesktop(const QUrl& url) {
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetDesktopOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

QString FileNotOpenedText(const QString& path) {
    return QStringLiteral("엑셀 파일을 저장했지만 열 프로그램이 없습니다.\n파일: %1\n\n파일이 있는 폴더를 열까요?")
        .arg(QDir::toNativeSeparators(path));
}

bool OpenFolderOfFile(const QString& path) {
    return OpenWithDesktop(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool OpenWrittenFile(const QString& path, const QString& caption) {
    if (OpenFileWithDesktop(path))
        return true;
    if (ZRSys->Dlg->ConfirmMsg(FileNotOpenedText(path), caption) == QMessageBox::Yes)
        OpenFolderOfFile(path);
    // False even when the folder was opened, because the result speaks of the file.
    return false;
}
