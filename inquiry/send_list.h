// The send list of the inquiry screen ("발송할 고객"): the customers of the
// search result less those whose new mailings are held back.  While it is
// the active list, the batch slip prints walk it instead of the result.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct SendListRow {
    int no = 0;            // running number from 1
    QString number;        // "123-4567"
    QString name;
    QString total;         // amounts as ten-character right-aligned texts
    QString months;
    QString monthly;
    QString office;        // 사업장코드
    QString collectDay;    // 수금일
    QString mobile;        // 휴대폰
    QString plainNumber() const { return QString(number).remove('-'); }
};

// The captions of the send list's ten columns (two of them empty).
const QStringList& SendListCaptions();

// "보류": the second character "1" holds new mailings back.
bool MailingsHeld(const QString& holdFlags);

// Walks `rows` rows of the search result, `text(row, column name)` giving a
// cell by the result's column name.
QVector<SendListRow> BuildSendList(int rows, const std::function<QString(int, const QString&)>& text);
