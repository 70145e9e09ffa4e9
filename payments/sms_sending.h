// The SMS form's logic: the target rows, the message made from a template
// for one row, the send loop that notes in 상황 only what the service
// accepted, and the small library of ready texts (table 이모티콘).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class DbConnection;

namespace payments {

class WebOfficeLibrary;
struct WebOfficeAccount;

struct SmsTarget {
    bool selected = false;
    QString name;          // 고객명
    QString customerNo;    // 고객번호, as the opener shows it (with or without "-")
    QString mobile;        // 휴대폰
    QString dueDate;       // 예정일, as text
    QString amount;        // 금액, as text (separators allowed)
    QString officeCode;    // 사업장코드, shown only
};

extern const char* const kDefaultSmsTemplate;

// The template with the tags of one row replaced: <고객명>, <고객번호>,
// <휴대폰>, <자사>, <예정일>, <금액> (thousands separators).  `noPhone`
// tells when the row has no mobile number (nothing is then replaced past
// the name and number).
QString FillSmsTemplate(const QString& tmpl, const SmsTarget& row, const QString& companyName, bool* noPhone = nullptr);
// What the preview shows: the template itself without rows; for a first row
// without a mobile number "(휴대폰 번호 없음)".
QString SmsPreview(const QString& tmpl, const QVector<SmsTarget>& rows, const QString& companyName);

struct SmsBatch {
    WebOfficeAccount* account = nullptr;
    QString callback;       // edtSmsCallback
    QString tmpl;           // SendSMS
    QString companyName;    // lbSUJNM
    QString officeCode;     // lbOfficeCode, written to 상황
    QDate today;
};

struct SmsBatchResult {
    int sent = 0;
    QStringList problems;   // the lines of lbResult
    QString lastText;       // the text of the last row handled
};

// Sends the template to every ticked row, in order.  A row is noted in 상황
// ("<문자발송>" + the text) only when the service accepted its message; a
// row without a mobile number, a refused message or a failed note gives a
// line "n행: ..." (n from 0) and the loop goes on.
SmsBatchResult SendSmsToTargets(DbConnection& db, WebOfficeLibrary& lib, const SmsBatch& batch,
                                const QVector<SmsTarget>& rows);

// ------------------------------------------------------------ text library

struct Emoticon {
    QString category;   // 분류
    QString title;      // 제목
    QString text;       // 내용 as shown (double quotes)
    int seq = 0;        // SEQ among the texts of the same title, from 1
};

// A double quote is stored as a TAB.
QString StoredEmoticonText(const QString& shown);
QString ShownEmoticonText(const QString& stored);

QVector<Emoticon> LoadEmoticons(DbConnection& db);   // by title, then SEQ
// The next SEQ of a title (trimmed): one above the highest, or 1.
int NextEmoticonSeq(DbConnection& db, const QString& title);
// Stores a new text; returns its SEQ.  Throws DbError.
int InsertEmoticon(DbConnection& db, const Emoticon& e);
// Changes the text (oldTitle, oldSeq); a text moved to another title takes
// the next SEQ of that title, so that (제목, SEQ) stays unique.  Returns the
// SEQ the text has now.
int UpdateEmoticon(DbConnection& db, const QString& oldTitle, int oldSeq, const Emoticon& e);
void DeleteEmoticon(DbConnection& db, const QString& title, int seq);

}  // namespace payments
