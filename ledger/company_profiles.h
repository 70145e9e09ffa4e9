// The own companies (자사) as the print tabs and the entry screen's workplace
// list name them: one
// structured record per row, rendered as the " | " lines only where a list
// shows them.  Readers take a field back by number (split at "|", trimmed).
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class DbConnection;

struct CompanyProfile {
    QString name;            // 업체명
    QString representative;  // 대표자
    QString zipcode;         // 우편번호
    QString address;         // 주소
    QString areaCode;        // DDD
    QString phone;           // 전화
    QString bank;            // 은행
    QString account;         // 계좌
    QString holder;          // 예금주
    QString businessNumber;  // 사업자번호
    QString groupAddress;    // 그룹주소
    QString userId;          // 사용자ID
    QString linkKey;         // 연동키
    QString terminal;        // 단말기번호
    QString spare;           // 예비
    QString office;          // 사업장코드

    // The 16 fields joined by " | ".
    QString fullLine() const;
    // The first ten fields (nothing after 사업자번호).
    QString shortLine() const;
    // 업체명 | 대표자 | 은행 | 계좌 | 예금주.
    QString accountLine() const;
    // 업체명 | 대표자 | 사업장코드: an item of the search's company choice.
    QString searchLine() const;
};

// Every 자사 row (throws DbError).  How the rows come: by 업체명 (the print tabs' lists) or as the table
// gives them (the entry screen's workplace list).
enum class CompanyOrder { ByName, AsStored };
QVector<CompanyProfile> LoadCompanyProfiles(DbConnection& db, CompanyOrder order = CompanyOrder::ByName);

// The lines of the profile combos for a fill mode: 1 short lines, 2 full
// lines, 3 each company once (its full line).  The last row comes first.
QStringList ProfileLines(const QVector<CompanyProfile>& companies, int mode);
// The account lines, last row first.
QStringList AccountLines(const QVector<CompanyProfile>& companies);
// "모두" and then the search lines, last row first.
QStringList SearchCompanyItems(const QVector<CompanyProfile>& companies);

// Field `index` of a line (split at "|", trimmed); empty past its end.
QString ProfileField(const QString& line, int index);
