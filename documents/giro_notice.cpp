/*
 * Builds the giro notice as one growing byte array and saves it to a file. start() writes the
 * header, each add() checks a slip and appends its record while updating count and total, and
 * complete() writes both into the trailer. The state guards this order. Saving is separate:
 * SaveGiroNoticeFile takes the bytes and moves a differing file of the same name aside unless told
 * to replace it.
 */
#include "documents/giro_notice.h"

#include "core/helpers.h"
#include "core/safe_files.h"
#include "documents/cp949_text.h"
#include "documents/giro_reference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QByteArray Num(qint64 value, int width) {
    // Pads but never cuts: a value wider than its field would lengthen the record and shift all
    // that follows.
    return QByteArray::number(value).rightJustified(width, '0');
}

QByteArray Ascii(const QString& text, int width) {
    return text.toLatin1().leftJustified(width, ' ', true);
}

QByteArray Blanks(int n) { return QByteArray(n, ' '); }

QString Ymd(const QDate& d) { return d.toString("yyyyMMdd"); }

}  // namespace

QString GiroDatePlus5(const QDate& date) {
    // The day is at most 36, so one month step is enough. 26 February 2024 gives 31 − 28 = 3, thus
    // 20240303, leap year or not; 28 December gives 33 − 31 = 2 in January of the next year.
    int y = date.year(), m = date.month(), d = date.day() + 5;
    const bool long31 = m == 1 || m == 3 || m == 5 || m == 7 || m == 8 || m == 10;
    const bool short30 = m == 4 || m == 6 || m == 9 || m == 11;
    if (m == 12 && d > 31) {
        ++y;
        m = 1;
        d -= 31;
    } else if (long31 && d > 31) {
        ++m;
        d -= 31;
    } else if (short30 && d > 30) {
        ++m;
        d -= 30;
    } else if (m == 2 && d > 28) {
        m = 3;
        d -= 28;
    }
    return QString("%1%2%3").arg(y, 4, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(d, 2, 10, QChar('0'));
}

QString GiroNoticeFileName(const QDate& noticeDate, const QString& userCode) {
    QString code;
    // Keeps letters and digits only, so separators, dots and blanks drop out: "a-1" on 15 March
    // gives GR650315a1.txt.
    for (QChar c : userCode)
        if (c.isLetterOrNumber())
            code += c;
    return "GR65" + noticeDate.toString("MMdd") + code + ".txt";
}

void GiroNotice::start(const QDate& noticeDate, const GiroSettings& settings) {
    settings_ = settings;
    date_ = noticeDate;
    count_ = 0;
    total_ = 0;
    scanLine_.clear();
    // 6 + 2 + 2 + 7 + 16 + 8 + 279 = 320 bytes; a changed field width needs the blanks changed by
    // as much.
    bytes_ = "GR6533" "11" + Ascii(settings.billerCode, 2) + Ascii(settings.giroNumber, 7) +
             Cp949Field(settings.billerName.trimmed(), 16) + Ymd(noticeDate).toLatin1() + Blanks(279);
    state_ = State::Collecting;
}

QString ValidateGiroSlip(const GiroNoticeSlip& s) {
    const QString who = s.prefix + "-" + s.sequence + " " + s.name.trimmed();
    auto digits = [](const QString& t, int n) {
        if (t.size() != n)
            return false;
        for (QChar c : t)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    if (!digits(s.prefix, 3) || !digits(s.sequence, 4))
        return QStringLiteral("고객번호가 올바르지 않습니다: ") + who;
    if (GiroInstalmentCode(s.instalment).isEmpty())
        return QStringLiteral("%1회차는 지로 회차 코드(2자리)에 담을 수 없습니다: ").arg(s.instalment) + who;
    // The year needs exactly four digits, or the date would not fill its eight places in the
    // reference.
    if (!s.date.isValid() || s.date.year() < 1000 || s.date.year() > 9999)
        return QStringLiteral("납기일이 올바르지 않습니다: ") + who;
    if (s.amount < 0 || s.amount > kMaxAmount)
        return QStringLiteral("금액이 올바르지 않습니다: ") + who;
    return QString();
}

bool GiroNotice::add(const GiroNoticeSlip& s, QString* error) {
    if (state_ == State::NotStarted) {
        *error = QStringLiteral("먼저 '새로하기'로 고지DB를 시작하십시오.");
        return false;
    }
    if (state_ == State::Completed) {
        *error = QStringLiteral("저장이 끝난 고지DB에는 추가할 수 없습니다. '새로하기'로 새 고지DB를 시작하십시오.");
        return false;
    }
    *error = ValidateGiroSlip(s);
    if (!error->isEmpty())
        return false;
    const QString code = GiroInstalmentCode(s.instalment);
    const QString ymd = Ymd(s.date);
    const QString reference = GiroReference(ymd, code, s.prefix, s.sequence);
    const QString amount = QString::number(s.amount);
    // Done before the count and total change: a giro number with other characters makes
    // GiroScanLine throw, and the notice then stays as it was.
    scanLine_ = GiroScanLine(settings_.giroNumber, reference, amount);
    ++count_;
    total_ += s.amount;
    QByteArray r = "GR6533" "22" + Num(count_, 7) + reference.toLatin1() + " " + Num(s.amount, 12) +
                   Num(s.amount, 12) + "A" + ymd.toLatin1() + GiroDatePlus5(s.date).toLatin1() +
                   Ascii(settings_.giroNumber, 7) + ymd.mid(2, 2).toLatin1() + ymd.mid(4, 2).toLatin1() +
                   code.toLatin1() + s.prefix.toLatin1() + s.sequence.toLatin1() + " " + Blanks(30) + "000" +
                   Cp949Field(s.name.trimmed(), 16) + Blanks(13) + ymd.left(6).toLatin1() + Blanks(82) + "0" +
                   Blanks(72);
    bytes_ += r;
    return true;
}

void GiroNotice::complete() {
    // Also leaves a notice that was never started without a trailer.
    if (state_ != State::Collecting)
        return;
    bytes_ += "GR6533" "33" + Num(count_, 7) + Num(total_, 14) + Num(total_, 14) + Blanks(277);
    state_ = State::Completed;
}

QString GiroNotice::displayText() const {
    QStringDecoder dec("windows-949");
    QStringList lines;
    // Cuts by record length, as there are no line breaks; a two-byte character is not split, since
    // each lies inside one record.
    for (qsizetype at = 0; at < bytes_.size(); at += kGiroRecordBytes)
        lines << QString(dec(bytes_.mid(at, kGiroRecordBytes))).trimmed();
    return lines.join('\n');
}

bool GiroNoticeFileDiffers(const QString& path, const QByteArray& bytes) {
    if (!QFileInfo::exists(path))
        return false;
    // Something that is not read (a pipe, a device, a huge file) differs.
    const files::FileRead f = files::ReadFile(path, qMax<qint64>(bytes.size(), 1));
    // An unreadable file counts as different, so saving moves it aside rather than writing over
    // it.
    return !f.ok() || f.bytes != bytes;
}

bool SaveGiroNoticeFile(const QString& folder, const QString& fileName, const QByteArray& bytes,
                        bool replace, QString* keptAs, QString* error) {
    keptAs->clear();
    QDir dir(folder);
    if (!files::MakePrivateFolder(folder)) {
        *error = QStringLiteral("폴더를 만들 수 없습니다: ") + folder;
        return false;
    }
    const QString path = dir.filePath(fileName);
    if (!replace && GiroNoticeFileDiffers(path, bytes)) {
        const QFileInfo info(fileName);
        // Takes the first free number from 1 up. The rename comes before the write, and its
        // failure ends the save, so the old notice is not overwritten.
        for (int n = 1;; ++n) {
            const QString candidate =
                dir.filePath(QString("%1(%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
            if (QFile::exists(candidate))
                continue;
            if (!QFile::rename(path, candidate)) {
                *error = QStringLiteral("이전 고지DB 파일을 보관할 수 없습니다: ") + path;
                return false;
            }
            *keptAs = candidate;
            break;
        }
    }
    // If this fails after a rename, keptAs still names the moved file.
    if (!files::WritePrivateFile(path, bytes)) {
        *error = QStringLiteral("고지DB 파일을 쓸 수 없습니다: ") + path;
        return false;
    }
    return true;
}
