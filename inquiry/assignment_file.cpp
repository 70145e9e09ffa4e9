/*
 * Turns rows of fields into the bytes of a work list and back. Going out, EncodeLine quotes and
 * joins the fields, EncodeText ends and encodes the lines, and WriteFileAtomically stores the
 * bytes. Coming in, ReadFile decodes the whole text and NonBlankLines cuts it up.
 * NormaliseWorkLine has to run on a line before SetDoneMark or IsDone, as both count on the done
 * field standing second. The functions share no state.
 */
#include "inquiry/assignment_file.h"

#include "core/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace assignment {

// The field a "b" becomes "a ""b""", which DecodeLine turns back into the same text.
QString QuoteField(const QString& field) {
    bool quote = false;
    for (QChar c : field)
        if (c.unicode() <= 32 || c == ',' || c == '"') {
            quote = true;
            break;
        }
    if (!quote)
        return field;
    QString out = field;
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

QString EncodeLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields)
        quoted << QuoteField(f);
    return quoted.join(',');
}

QStringList DecodeLine(const QString& line) {
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    // Each pass reads one field and stops at a comma or the end. A comma at the very end leads to
    // one more pass, so a line ending in one gives a last empty field, and an empty line gives one
    // empty field.
    while (true) {
        QString field;
        if (i < n && line[i] == '"') {
            ++i;
            // Only a quote that is not doubled closes the field; without one it runs to the end of
            // the line.
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Anything between the closing quote and the comma belongs to it.
            while (i < n && line[i] != ',')
                field += line[i++];
        } else {
            while (i < n && line[i] != ',')
                field += line[i++];
        }
        fields << field;
        if (i >= n)
            break;
        ++i;   // the comma
    }
    return fields;
}

QByteArray EncodeText(const QStringList& lines) {
    QStringEncoder encoder("windows-949");
    QByteArray out;
    for (const QString& line : lines) {
        out += QByteArray(encoder.encode(line));
        out += "\r\n";
    }
    return out;
}

QString DecodeText(const QByteArray& bytes) {
    QStringDecoder decoder("windows-949");
    return decoder.decode(bytes);
}

QStringList NonBlankLines(const QString& text) {
    QStringList out;
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

int CountLines(const QString& text) {
    if (text.isEmpty())
        return 0;
    QString t = text;
    t.replace("\r\n", "\n");
    int lines = int(t.count('\n'));
    if (!t.endsWith('\n'))
        ++lines;
    return lines;
}

QString PendingFileName(const QString& shareFolder, const QString& consultantCode) {
    return shareFolder + "Shr" + consultantCode;
}

QString ConsultantFolder(const QString& shareFolder, const QString& consultantCode) {
    return shareFolder + "Share/" + consultantCode + "/";
}

QString FinishedFileName(const QString& shareFolder, const QString& consultantCode, const QDate& day) {
    return ConsultantFolder(shareFolder, consultantCode) + day.toString("yyyy-MM-dd") + ".dat";
}

QString BackupFileName(const QString& finishedFileName) {
    QString name = finishedFileName;
    if (name.endsWith(".dat"))
        name.chop(4);
    return name + ".~dat";
}

bool ReadFile(const QString& path, QString* text, QString* error) {
    const files::FileRead f = files::ReadFile(path, files::kWorkListBytes);
    if (!f.ok()) {
        *error = f.message;
        return false;
    }
    *text = DecodeText(f.bytes);
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QString why;
    if (!files::WritePrivateFile(path, bytes, &why)) {
        *error = QString("%1 을(를) 쓸 수 없습니다: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}

// The done field (the second) of the work lists, made explicit:
//  1. a quoted blank as the second field becomes empty;
//  2. an empty second field followed by a quoted blank: the blank third
//     field is dropped;
//  3. "1" followed by a quoted blank: likewise;
//  4. a second field of two or more characters is no done field at all
//     (older files): an empty done field is put in after the first field.
QString NormaliseWorkLine(const QString& line, bool* hadNoDoneField) {
    *hadNoDoneField = false;
    QString s = line;
    const qsizetype p = s.indexOf(',');
    if (p < 0) {
        *hadNoDoneField = true;
        return s + ',';
    }
    const QString quotedBlank = QStringLiteral("\" \",");
    if (s.mid(p + 1, 4) == quotedBlank)
        s.remove(p + 1, 3);
    else if (s.mid(p + 1, 5) == ',' + quotedBlank)
        s.remove(p + 2, 4);
    else if (s.mid(p + 1, 6) == "1," + quotedBlank)
        s.remove(p + 3, 4);
    qsizetype end = s.indexOf(',', p + 1);
    if (end < 0)
        end = s.size();
    // In 5,123-4567 the second field has eight characters, so the line becomes 5,,123-4567 and the
    // later fields move to their places in the Field enum.
    if (end - (p + 1) >= 2) {
        s.insert(p + 1, ',');
        *hadNoDoneField = true;
    }
    return s;
}

QString SetDoneMark(const QString& line, bool done) {
    QString s = line;
    const qsizetype p = s.indexOf(',');
    if (p < 0)
        return s;
    qsizetype end = s.indexOf(',', p + 1);
    if (end < 0)
        end = s.size();
    // Only an empty or one-character field is touched: setting turns 5,,x into 5,1,x and clearing
    // turns it back. With a longer field the line comes back unchanged.
    const qsizetype length = end - (p + 1);
    if (done) {
        if (length == 0)
            s.insert(p + 1, '1');
        else if (length == 1)
            s[p + 1] = '1';
    } else if (length == 1) {
        s.remove(p + 1, 1);
    }
    return s;
}

bool IsDone(const QString& normalisedLine, bool hadNoDoneField) {
    // A line that came without a done field has an empty one by now, so there the seller code 0000
    // marks it as done. The size is checked first because DecodeLine does not fill up short lines.
    const QStringList fields = DecodeLine(normalisedLine);
    if (hadNoDoneField)
        return fields.size() > SellerCode && fields[SellerCode] == "0000";
    return fields.size() > Done && fields[Done] == "1";
}

}  // namespace assignment
