/*
 * Finds the program folder and reads and writes single settings values in the files kept there. A
 * short name goes through ResolveIniFile to a path, the ini code reads or writes the bytes, and
 * the text is converted between them and QString. The share folder is itself a setting, so
 * resolving "admin" first reads "user". The only state is the folder set by SetAppPath; the files
 * are read again at each call.
 */
#include "core/app_paths.h"

#include "core/ini/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace {

// Empty until SetAppPath is called; once set, it goes before the environment and the program's own
// folder.
QString g_appPath;

// An empty folder stays empty: a slash added to it would name the root folder.
QString withSlash(QString folder) {
    folder.replace('\\', '/');
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// An existing file in `folder` whose name equals `name` without regard to
// case, else the name as given.
QString findNoCase(const QString& folder, const QString& name) {
    QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    // Reached only when the exact name is not there. The listing is compared without case, and the
    // first match in its order is taken.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return dir.filePath(name);
}

// Settings files are UTF-8; files carried over from the old desks are CP949.
QString decode(const std::string& bytes) {
    QByteArray raw = QByteArray::fromStdString(bytes);
    // Stateless makes a sequence cut off at the end count as an error too, so such bytes go on to
    // the CP949 attempt.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (!utf8.hasError())
        return text;
    // Without a CP949 converter in this Qt, Latin-1 is used, which has a character for each byte
    // and so cannot fail.
    QStringDecoder cp949("windows-949");
    return cp949.isValid() ? cp949(raw) : QString::fromLatin1(raw);
}

bool isUtf8OrUtf16(const std::string& bytes) {
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArray::fromStdString(bytes));
    return !utf8.hasError();
}

}  // namespace

QString AppPath() {
    // The order is the folder set by SetAppPath, VAVE_HOME, the program's folder, and the current
    // folder when no application object exists yet.
    if (!g_appPath.isEmpty())
        return g_appPath;
    QString env = qEnvironmentVariable("VAVE_HOME");
    if (!env.isEmpty())
        return withSlash(QDir(env).absolutePath());
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

void SetAppPath(const QString& folder) { g_appPath = withSlash(QDir(folder).absolutePath()); }

QString ShareFolder() {
    // This reads "user", which resolves in the program folder without asking for the share folder.
    // Resolving it through the share folder would make the two functions call each other without
    // end.
    QString con = ReadIniValue("user", "Path", "ConDB");
    if (con == "Null" || con.trimmed().isEmpty())
        return QString();
    return withSlash(con.trimmed());
}

QString ResolveIniFile(const QString& shortName) {
    if (shortName.contains('.'))
        return findNoCase(AppPath(), shortName);
    if (shortName == "admin") {
        QString share = ShareFolder();
        return findNoCase(share.isEmpty() ? AppPath() : share, "admin.dat");
    }
    return findNoCase(AppPath(), shortName.toLower() + ".dat");
}

QString ReadIniValue(const QString& fileName, const QString& section, const QString& key) {
    const QString path = ResolveIniFile(fileName);
    auto bytes = ini::readFile(path.toStdString());
    if (!bytes)
        return "Null";
    auto v = ini::Document(*bytes).get(section.toStdString(), key.toStdString());
    if (!v)
        return "Null";
    // The cut comes after decoding, so it counts QString characters and cannot split a multi-byte
    // one.
    return decode(*v).left(254);
}

bool WriteIniValue(const QString& fileName, const QString& section, const QString& key,
                   const QString& value) {
    const QString path = ResolveIniFile(fileName);
    // UTF-8 is the starting form and stays so for a new file; only an existing file in neither
    // UTF-8 nor UTF-16 has the value converted to CP949.
    std::string bytes = value.toStdString();
    // A file of the old desks is CP949 throughout; a UTF-16 file is
    // converted by the writer from UTF-8.
    if (auto old = ini::readFile(path.toStdString()); old && !isUtf8OrUtf16(*old)) {
        QStringEncoder cp949("windows-949");
        if (cp949.isValid())
            bytes = QByteArray(cp949(value)).toStdString();
    }
    return ini::writeValue(path.toStdString(), section.toStdString(), key.toStdString(), bytes);
}

QString SettingsFileProblem(const QString& fileName) {
    const QString path = ResolveIniFile(fileName);
    const ini::FileRead r = ini::readFileChecked(path.toStdString());
    QString why;
    switch (r.status) {
    case ini::FileStatus::Ok:
    case ini::FileStatus::Missing:
        return QString();
    case ini::FileStatus::TooLarge:
        why = QString("%1 MiB보다 큽니다").arg(ini::kMaxFileBytes >> 20);
        break;
    case ini::FileStatus::NotRegular:
        why = "일반 파일이 아닙니다";
        break;
    case ini::FileStatus::BadEncoding:
        why = "인코딩을 알 수 없습니다 (UTF-8, CP949, 또는 BOM이 있는 UTF-16이어야 합니다)";
        break;
    case ini::FileStatus::Unreadable:
        why = QString::fromLocal8Bit(std::strerror(r.error));
        break;
    }
    return QString("설정 파일을 읽지 않았습니다: %1\n%2. 이 파일의 설정은 쓰이지 않고 바뀌지도 않습니다.").arg(path, why);
}
