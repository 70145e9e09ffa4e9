// The own companies (자사): one line per workplace the desk registers
// customers under, read by column name.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class DbConnection;

struct EntryCompany {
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
    QString officeCode;      // 사업장코드

    // The line of the workplace list: the fields above joined by " | ", the
    // workplace code last (field 15).
    QString line() const;
};

// Every own company, in the order the table gives them.
QVector<EntryCompany> ReadOwnCompanies(DbConnection& db);
