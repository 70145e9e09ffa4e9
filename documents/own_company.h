// The own companies (자사) that the slips print or offer.
#pragma once

#include <QString>
#include <QVector>

class DbConnection;

struct OwnCompany {
    QString name;           // 업체명
    QString representative; // 대표자
    QString bank;           // 은행
    QString account;        // 계좌
    QString holder;         // 예금주
    QString office;         // 사업장코드
    QString zip;            // 우편번호
    QString address;        // 주소
    QString ddd;            // DDD
    QString phone;          // 전화
    QString bizNumber;      // 사업자번호
    // DDD "-" 전화.
    QString telephone() const { return ddd + "-" + phone; }
    // "업체명 | 대표자 | 은행 | 계좌 | 예금주", the item of the deposit tab's list.
    QString accountLine() const;
};

// Every 자사 row ordered by name.  Throws DbError.
QVector<OwnCompany> LoadOwnCompanies(DbConnection& db);
