// The fixture database of the report tests: sellers, canvassers, products,
// collection kinds, six customers with instalments, extra sellers and extra
// products, calls, failed collections, advances and postal rows.
#pragma once

#include "core/helpers.h"
#include "core/row_table.h"
#include "testing/test_database.h"

#include <QDate>
#include <QStringList>

namespace reportfixture {

inline void customer(TestDatabase& t, const QVariantList& v) {
    t.exec("insert into 고객 (고객번호, 고객명, 사업장코드, 판매일, 접수일, 품명코드, 판매자코드, 총금액, 계약금, 월정액2, "
           "수금액, 할인액, 잔액, 우송지, 주소1, 주소1우편, 주소2, 주소2우편, 반입일, 반반입일, 반반입액, 섭외자코드, "
           "주소1전화DD, 주소1전화, 주민번호, 통화결과, 납부자번호, 반입액) values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, "
           ":p8, :p9, :p10, :p11, :p12, :p13, :p14, :p15, :p16, :p17, :p18, :p19, :p20, :p21, :p22, :p23, :p24, :p25, "
           ":p26, :p27)",
           v);
}

inline void instalment(TestDatabase& t, const QString& no, int n, const QString& due, qint64 amount,
                       const QVariant& paidOn, const QVariant& settled, qint64 paid, qint64 discount, qint64 fee,
                       const QString& collector) {
    t.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, 수수료, "
           "수금자코드) values ('0001', :p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, 0, :p8, :p9)",
           {no, n, DateParam(due), amount, paidOn, settled, paid, discount, fee, collector});
}

inline QVariant d(const char* text) { return DateParam(QString(text)); }
inline QVariant nd() { return DateParam(QString()); }

inline void fill(TestDatabase& t) {
    // 수금구분: the position of the collector's kind in the kinds ordered
    // by code; the sellers have none
    t.exec("insert into 담당 (담당코드, 담당명, 수금구분) values ('0000', 'CMS수금', 0), ('0001', '지로수금', 1), "
           "('0005', '김판매', null), ('0006', '박판매', null), ('0007', '이추가', null)");
    t.exec("insert into 수금구분 (코드, 명칭) values ('1', 'CMS'), ('2', '지로')");
    t.exec("insert into 섭외 (섭외코드, 섭외자) values ('S1', '최섭외')");
    t.exec("insert into 품목 (품명코드, 품목명, 금액) values ('P1', '정수기', 1000000), ('P2', '비데', 500000)");
    t.exec("insert into 상담 (상담코드, 상담자) values ('C01', '정상담')");
    const QVariant none = nd();
    // number, name, office, sold, received, product, seller, total, deposit,
    // initial discount, collected, discount, balance, mail to, address 1,
    // postcode 1, address 2, postcode 2, returned, returned again, amount
    // returned again, canvasser, phone area, phone, resident number, state,
    // payer number, returned amount
    customer(t, {"1010001", "가고객", "0001", d("2024-07-01"), d("2024-07-02"), "P1", "0005", 1000000, 100000, 50000,
                 300000, 10000, 540000, "1", "서울 강남구 역삼동 1", "06234", "", "", none, none, 0, "S1", "02",
                 "555-0101", "8001011234567", "1", "P-1", 0});
    customer(t, {"1010002", "나고객", "0001", d("2024-07-03"), d("2024-07-03"), "P2", "0005", 500000, 50000, 0, 100000,
                 0, 350000, "2", "", "", "경기 수원시 팔달구 매산로 3", "16400", d("2024-07-10"), none, 0, "", "", "",
                 "", "", "P-2", 0});
    customer(t, {"1030001", "다고객", "0002", d("2024-07-03"), d("2024-07-04"), "P1", "0006", 3000000000LL, 0, 0, 0, 0,
                 3000000000LL, "1", "서울 강남구 삼성동 2", "06100", "", "", none, d("2024-07-12"), 200000, "S1", "",
                 "", "", "", "", 0});
    customer(t, {"1040001", "라고객", "0001", d("2024-07-05"), d("2024-07-05"), "P1", "0006", 1000000, 0, 0, 0, 0,
                 1000000, "1", "서울특별시 종로구 1", "03000", "", "", d("2024-07-06"), none, 0, "", "", "", "", "",
                 "", 0});
    customer(t, {"2010001", "마고객", "0001", d("2024-06-20"), d("2024-07-08"), "P2", "0005", 500000, 0, 0, 0, 0,
                 500000, "1", "부산 해운대구 우동 5", "48000", "", "", none, none, 0, "", "", "", "", "", "", 0});
    // no instalment rows, outside the sale period of July
    customer(t, {"1020001", "바고객", "0001", d("2024-08-01"), d("2024-07-09"), "P1", "0007", 800000, 0, 0, 0, 0, 800000,
                 "1", "서울 강남구 역삼동 9", "06234", "", "", none, none, 0, "", "", "", "", "", "", 0});
    t.exec("insert into 추가담당 (사업장코드, 고객번호, 담당코드) values ('0001', '1040001', '0005'), "
           "('0001', '1010001', '0007'), ('0001', '1010001', '0006')");
    t.exec("insert into 추가품목 (고객번호, 품목명) values ('1010002', '필터'), ('1010002', '설치'), ('1030001', '필터')");
    // 가고객: 13 instalments, five paid; one with a discount, one paid 0 with a discount
    for (int n = 1; n <= 13; ++n) {
        const QString due = QDate(2024, 7, 10).addMonths(n - 1).toString("yyyy-MM-dd");
        const bool paid = n <= 5;
        instalment(t, "1010001", n, due, 50000, paid ? DateParam(due) : none,
                   paid ? DateParam(QString("2024-07-%1").arg(10 + n)) : none, n == 5 ? 0 : (paid ? 50000 : 0),
                   n == 2 ? 5000 : (n == 5 ? 3000 : 0), paid && n != 5 ? 500 : 0, n % 2 ? "0000" : "0001");
    }
    instalment(t, "1010002", 1, "2024-07-20", 100000, d("2024-07-20"), d("2024-07-21"), 100000, 0, 0, "0009");
    instalment(t, "1040001", 1, "2024-07-20", 100000, none, none, 0, 0, 0, "");
    t.exec("insert into 수금불능 (고객번호, 납부일자, 정리일자, 납부금액, 수수료) values "
           "('1010002', :p0, :p0, 70000, 300), ('3000001', :p0, :p1, 1, 0)",
           {d("2024-07-15"), d("2024-06-01")});
    t.exec("insert into 통화 (사업장코드, 고객번호, 통화날자, 통화시간, 상담자코드, 통화내용, 약속일자) values "
           "('0001', '1010001', :p0, '10:15:00', 'C01', '입금 약속', :p1), "
           "('0001', '1030001', :p0, '11:00:00', 'C99', '부재', null), "
           "('0002', '9990001', :p2, '09:05:00', 'C01', '번호 없음', :p3)",
           {d("2024-07-02"), d("2024-07-20"), d("2024-07-03"), d("2024-08-01")});
    t.exec("insert into 가불 (담당코드, 지급일자, 지급금액, 지급내용, 사업장코드) values "
           "('0005', :p0, 100000, '7월 가불', '0001'), ('0006', :p1, 250000, '출장비', '0001'), "
           "('0005', :p2, 1000, '식대', '0001'), (null, :p1, 9, '코드 없음', '0001')",
           {d("2024-07-05"), d("2024-07-10"), d("2024-06-30")});
    t.exec("insert into zip.post (zipcode, sido, gugun, dongri) values ('06234', '서울', '강남구', '역삼동 1-10'), "
           "('06100', '서울', '강남구', '삼성동'), ('06100', '서울', '강남구', '삼성동 산'), ('03000', '서울특별시', '종로구', '청운동')");
}

// The rows as the grid shows them, the chosen columns joined with "|".
inline QStringList rowsOf(const RowTable& t, const QVector<int>& columns) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << t.text(r, c);
        out << cells.join('|');
    }
    return out;
}

}  // namespace reportfixture
