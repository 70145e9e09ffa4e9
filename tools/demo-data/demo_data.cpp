/*
 * Fills a database with made-up customers and prepares a program folder to show them in.
 * GenerateDemoData works in one transaction: it adds the master rows if asked, then draws each
 * customer with its schedule, calls and states and hands them to four bulk inserts, which are
 * flushed before the commit. Its random choices, apart from the passwords, come from one seeded
 * generator, so the order of the draws shapes the data. PrepareDemoFolder fills in settings that
 * are unset, including a link key; ApplyDemoLinkKey later copies that key into the company rows,
 * so it needs both the folder and the rows to exist.
 */
#include "tools/demo-data/demo_data.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVariant>
#include <random>

namespace {

// GenerateDemoData draws from these two lists with the literal counts 20 and 28, so a name added
// or removed here needs the matching pick() changed too.
const char* kSurnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임", "한", "오", "서", "신", "권", "황", "안", "송", "류", "홍"};
const char* kGiven[] = {"민준", "서연", "도윤", "지우", "예준", "하은", "시우", "수아", "주원", "지민", "영수", "영희", "철수", "미경",
                        "정호", "순자", "성민", "은주", "상철", "혜진", "동현", "경숙", "재훈", "미영", "태호", "숙자", "광수", "옥순"};

struct Post {
    const char* zip;
    const char* sido;
    const char* gugun;
    const char* dongri;
    const char* ddd;
};
// Each row is stored in zip.post and also serves as a customer's address, area code and postcode.
// The draw uses std::size, so rows can be added, but a new row changes which address a given seed
// picks.
const Post kPosts[] = {
    {"110-011", "서울", "종로구", "청운동", "02"},     {"135-080", "서울", "강남구", "역삼동", "02"},
    {"121-010", "서울", "마포구", "아현동", "02"},     {"150-010", "서울", "영등포구", "여의도동", "02"},
    {"138-050", "서울", "송파구", "잠실동", "02"},     {"420-010", "경기", "부천시 원미구", "중동", "032"},
    {"440-100", "경기", "수원시 장안구", "정자동", "031"}, {"463-010", "경기", "성남시 분당구", "정자동", "031"},
    {"403-010", "인천", "부평구", "부평동", "032"},    {"600-010", "부산", "중구", "중앙동", "051"},
    {"612-010", "부산", "해운대구", "우동", "051"},    {"700-010", "대구", "중구", "동인동", "053"},
    {"501-010", "광주", "동구", "충장로", "062"},      {"301-010", "대전", "중구", "은행동", "042"},
    {"680-010", "울산", "남구", "삼산동", "052"},      {"361-010", "충북", "청주시 상당구", "북문로", "043"},
    {"561-010", "전북", "전주시 완산구", "중앙동", "063"}, {"690-010", "제주", "제주시", "이도동", "064"},
};

struct Product {
    const char* code;
    const char* name;
    qint64 price;
    const char* maker;
};
const Product kProducts[] = {
    {"P001", "정수기", 1200000, "한결전자"},     {"P002", "비데", 600000, "한결전자"},
    {"P003", "안마의자", 3600000, "바른몸"},     {"P004", "공기청정기", 900000, "맑은숨"},
    {"P005", "어린이 전집", 1500000, "새싹출판"}, {"P006", "영어 교재", 960000, "새싹출판"},
    {"P007", "연수기", 1800000, "한결전자"},     {"P008", "침대 매트리스", 2400000, "편한잠"},
    {"P009", "음식물처리기", 1080000, "맑은숨"}, {"P010", "학습 태블릿", 1320000, "새싹출판"},
};

const char* kAgents[] = {"김영업", "이판매", "박수금", "최현장", "정방문", "강세일", "조상담", "윤지점", "장팀장", "임사원"};
const char* kConsultants[] = {"관리자", "한상담", "오상담", "서상담", "신상담", "권상담"};
const char* kCanvassers[] = {"송섭외", "류섭외", "홍섭외", "안섭외", "황섭외"};
const char* kCallTexts[] = {"입금 약속함", "부재중, 다시 전화 요망", "주소 변경 요청", "다음 달 일괄 납부 예정", "통화 거부"};

QVariant date(const QDate& d) { return DateParam(d); }

}  // namespace

// Builds 12 digits (birth date, sex digit, five digits of salt) and appends a check digit from a
// weighted sum. For 1980, 1, 1, sex digit 1 and salt 0 the digits are 800101100000, the sum is 16
// + 5 + 7 + 8 = 36, 36 % 11 is 3, and 11 - 3 gives 8.
QString DemoResidentNumber(int year, int month, int day, int sexDigit, unsigned salt) {
    QString s = QString::asprintf("%02d%02d%02d%d%05u", year % 100, month, day, sexDigit, salt % 100000);
    static const int w[] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (s[i].unicode() - '0') * w[i];
    // This lies between 1 and 11; the two values with two digits are folded to 0 and 1 so that one
    // digit is appended.
    int check = 11 - sum % 11;
    if (check == 10)
        check = 0;
    else if (check == 11)
        check = 1;
    // Sex digits 5 and 6 shift the check digit by 2. The example above with sex digit 5 has the
    // sum 68, so 11 - 2 gives 9, and (9 + 2) % 10 gives 1.
    if (sexDigit == 5 || sexDigit == 6)
        check = (check + 2) % 10;
    return s + QString::number(check);
}

DemoResult GenerateDemoData(DbConnection& db, const DemoOptions& o) {
    DemoResult result;
    // One generator serves the draws below. Adding, removing or moving a pick or chance call
    // changes the customers that follow it, even with the same seed. Dates also depend on the day
    // of the run, since they count back from today.
    std::mt19937 rng(o.seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto chance = [&](int percent) { return pick(100) < percent; };

    Transaction tx(db);
    const QDate today = Today();

    if (o.masterData) {
        Query q(db);
        // Binds the values by position to :p0, :p1 and so on, so each list must follow the order
        // of the placeholders in its statement.
        auto ins = [&](const QString& sql, const QVariantList& values) {
            q.sql(sql);
            for (int i = 0; i < values.size(); ++i)
                q.bind(QString("p%1").arg(i), values[i]);
            q.exec();
        };
        ins("insert into 사업장 (사업장코드, 사업장, 지역, 기본) values (:p0, :p1, :p2, :p3)", {"0001", "구 본사", "서울", false});
        ins("insert into 사업장 (사업장코드, 사업장, 지역, 기본) values (:p0, :p1, :p2, :p3)", {"0002", "본점", "서울", true});
        ins("insert into 사업장 (사업장코드, 사업장, 지역, 기본) values (:p0, :p1, :p2, :p3)", {"0003", "부산지점", "부산", false});
        // 수금구분: the position of the channel's kind among the kinds below
        // ordered by code (02 지로, 03 CMS, 04 카드)
        const struct {
            const char *code, *name;
            int kind;
        } channels[] = {{"0000", "CMS", 2}, {"0001", "지로", 1}, {"0005", "카드", 3}};
        // The customers' collector codes are drawn further down from a list that repeats these
        // three codes and the first two agents, 0011 and 0012. A code changed here must be changed
        // there as well.
        for (auto& c : channels)
            ins("insert into 담당 (담당코드, 담당명, 전화, 수금구분, 퇴사, 기본급, 팀장수당) "
                "values (:p0, :p1, '', :p2, :p3, 0, 0)",
                {c.code, c.name, c.kind, false});
        // Codes run from 0011 to 0020. The last agent is marked as having left, and the seller
        // draw below, 11 + pick(9), stops at 0019 and so leaves that agent out.
        for (int i = 0; i < 10; ++i)
            ins("insert into 담당 (담당코드, 담당명, 전화, 수금구분, 퇴사, 기본급, 팀장수당) "
                "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6)",
                {QString::asprintf("%04d", 11 + i), kAgents[i], QString::asprintf("010-2%03d-%04d", i, 1000 + i * 7),
                 i % 4, i == 9, qint64(1500000 + i * 50000), qint64(i < 2 ? 300000 : 0)});
        // Codes 0001 to 0006, the range from which the calls below draw their consultant. The two
        // logins reuse 0001 and 0002.
        for (int i = 0; i < 6; ++i)
            ins("insert into 상담 (상담코드, 상담자, 전화, 퇴사) values (:p0, :p1, :p2, :p3)",
                {QString::asprintf("%04d", i + 1), kConsultants[i], QString::asprintf("010-3%03d-%04d", i, 2000 + i), false});
        for (int i = 0; i < 5; ++i)
            ins("insert into 섭외 (섭외코드, 섭외자, 전화, 사업장코드) values (:p0, :p1, :p2, :p3)",
                {QString::asprintf("S%03d", i + 1), kCanvassers[i], QString::asprintf("010-4%03d-%04d", i, 3000 + i),
                 i < 3 ? "0002" : "0003"});
        // The lump-sum price is nine tenths of the instalment price: 1200000 gives 1080000.
        for (const Product& p : kProducts)
            ins("insert into 품목 (품명코드, 품목명, 금액, 일시금액, 제조회사) values (:p0, :p1, :p2, :p3, :p4)",
                {p.code, p.name, p.price, qint64(p.price * 9 / 10), p.maker});
        const char* kinds[][2] = {{"01", "현금"}, {"02", "지로"}, {"03", "CMS"}, {"04", "카드"}, {"05", "방문수금"}};
        for (auto& k : kinds)
            ins("insert into 수금구분 (코드, 명칭) values (:p0, :p1)", {k[0], k[1]});
        // The payment forms list the last row first and start on it: the
        // main workplace's company, where most customers are registered.
        ins("insert into 자사 (업체명, 대표자, 주소, 우편번호, DDD, 전화, 주민번호, 사업자번호, 금융년도, 대리인, "
            "사업장코드, 은행, 계좌, 예금주, 그룹주소, 사용자ID, 연동키, 단말기번호, 예비) values "
            "(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12, :p13, :p14, :p15, :p16, :p17, :p18)",
            {"부산바른상사", "이지점", "부산 중구 중앙동 3", "600-010", "051", "440-5678", "", "234-56-78901", "2024",
             "", "0003", "부산은행", "101-2020-3030", "부산바른상사", "busan.example", "busan", "", "7654321", ""});
        ins("insert into 자사 (업체명, 대표자, 주소, 우편번호, DDD, 전화, 주민번호, 사업자번호, 금융년도, 대리인, "
            "사업장코드, 은행, 계좌, 예금주, 그룹주소, 사용자ID, 연동키, 단말기번호, 예비) values "
            "(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12, :p13, :p14, :p15, :p16, :p17, :p18)",
            {"(주)바른할부", "김대표", "서울 영등포구 여의도동 12", "150-010", "02", "780-1234", "", "123-45-67890",
             "2024", "", "0002", "국민은행", "123-456-789012", "(주)바른할부", "barun.example", "barun", "", "1234567", ""});
        int serial = 1;
        for (const Post& p : kPosts) {
            ins("insert into zip.post (zipcode, sido, gugun, dongri, 번지, ddd, addr, bub) "
                "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7)",
                {p.zip, p.sido, p.gugun, p.dongri, "1~100", p.ddd,
                 QString("%1 %2 %3").arg(p.sido, p.gugun, p.dongri), serial % 3 + 1});
            ++serial;
        }
        const char* courts[][5] = {{"서울중앙지방법원", "", "서울중앙지방법원", "서울 서초구 서초중앙로 157", "137-737"},
                                   {"부산지방법원", "", "부산지방법원", "부산 연제구 법원로 31", "611-703"},
                                   {"수원지방법원", "성남지원", "성남지원", "경기 성남시 수정구 산성대로 451", "461-710"}};
        for (int i = 0; i < 3; ++i)
            ins("insert into 법원 (지방, 지원, 법원, 주소, 우편번호, 일련번호) values (:p0, :p1, :p2, :p3, :p4, :p5)",
                {courts[i][0], courts[i][1], courts[i][2], courts[i][3], courts[i][4], i + 1});
        // Logins: an administrator and a grade-5 desk user, with fresh passwords.
        for (auto [code, grade] : {std::pair<QString, int>{"0001", 1}, {"0002", 5}}) {
            // The table gets just the hash. The password itself is handed back in result.logins,
            // so a caller that does not show it there cannot read it from the database later.
            QString pw = RandomPassword(10);
            ins("insert into 권한 (담당코드, 비번, 등급) values (:p0, :p1, :p2)", {code, HashPassword(pw), QString::number(grade)});
            result.logins << DemoLogin{code, pw, grade};
        }
    }

    // Customers after the highest number in use.
    Query q(db);
    q.sql("select max(고객번호) from 고객").open();
    // First number for an empty table, where max() gives null. Otherwise numbering goes on after
    // the highest one, so a further run adds customers instead of colliding with those present.
    int next = 1010001;
    if (q.first() && !q.text(0).isEmpty())
        next = q.text(0).toInt() + 1;

    // The add() calls below pass bare values, so their order must match these column lists
    // exactly. A column added here needs its value at the same place there.
    BulkInsert customers(db, "고객",
                         {"사업장코드", "고객번호", "고객명", "주민번호", "주소1", "주소1우편", "주소1전화DD", "주소1전화",
                          "주소2", "주소2우편", "주소2전화DD", "주소2전화", "주소3", "주소3우편", "주소3전화DD", "주소3전화",
                          "휴대폰", "삐삐", "세대주", "직장명", "우송지", "판매일", "접수일", "수금일", "품명코드",
                          "판매자코드", "수금자코드", "총금액", "계약금", "개월", "월정액", "월정액2", "수금액", "할인액",
                          "잔액", "일시불", "추가", "연체액", "재발송", "통화결과", "할부F", "할부T", "신규전화여부",
                          "수당지급여부", "납부잔액", "반반입액", "카드출력", "보류", "연체일", "법처리", "참고",
                          "섭외자코드", "납부자번호", "등기번호", "추가담당", "업무처리", "신용조회", "반입액", "수수료",
                          "완납일"});
    BulkInsert lines(db, "고객할부",
                     {"사업장코드", "고객번호", "회수", "예정일", "금액", "납부일자", "정리일자", "납부금액", "할인", "추가",
                      "수금자코드", "통화여부", "대기상태", "발송상태", "통화상태", "납부", "마감", "수수료"});
    BulkInsert calls(db, "통화", {"사업장코드", "고객번호", "통화날자", "통화시간", "상담자코드", "통화내용", "약속일자", "통화결과"});
    BulkInsert states(db, "상황", {"사업장코드", "고객번호", "작업일", "작업상황"});

    // 12 and 24 stand twice, so each comes up in a third of the draws, and 10 and 36 in a sixth
    // each.
    const int monthsMix[] = {10, 12, 12, 24, 24, 36};
    for (int n = 0; n < o.customers; ++n) {
        // When the sum hits 1020000, next goes up together with numberValue, which becomes
        // 1020001. Without raising next, the following customer would get 1020001 again instead of
        // 1020002.
        int numberValue = next + n;
        // keep the 4-digit sequence within 0001-9999 of a prefix
        if (numberValue % 10000 == 0)
            ++next, ++numberValue;
        // Padded to seven digits, so that numbers compared as text sort the same way as by value.
        const QString number = QString::number(numberValue).rightJustified(7, '0');
        // The customer of the README's walk-through (101-0012 of a fresh
        // database): at the main workplace, sold some months ago, paying
        // every line due, so that it has payments and unpaid lines.  The
        // random draws stay the same, so every other customer is as before.
        const bool walkThrough = numberValue == 1010012;
        // Works out to 10% for 0001, 72% for 0002 and 18% for 0003. The walk-through customer is
        // overridden after the draws, not instead of them, which keeps the generator in step.
        QString office = chance(10) ? "0001" : (chance(80) ? "0002" : "0003");
        if (walkThrough)
            office = "0002";
        const QString name = QString(kSurnames[pick(20)]) + kGiven[pick(28)];
        const int by = 1950 + pick(50);
        const int bm = 1 + pick(12);
        // Stops at 28 so that the day exists in every month, February included.
        const int bd = 1 + pick(28);
        const int sex = by >= 2000 ? 3 + pick(2) : 1 + pick(2);
        const QString rrn = DemoResidentNumber(by, bm, bd, sex, rng());
        const Post& post = kPosts[pick(int(std::size(kPosts)))];
        const QString addr = QString("%1 %2 %3 %4번지").arg(post.sido, post.gugun, post.dongri).arg(1 + pick(300));
        const QString phone = QString::asprintf("%03d-%04d", 200 + pick(800), pick(10000));
        const QString mobile = QString::asprintf("010-%04d-%04d", pick(10000), pick(10000));
        const Product& product = kProducts[pick(int(std::size(kProducts)))];
        // Between 30 and 1124 days ago, which gives a mix of schedules that have just begun and
        // ones that have run out.
        QDate sold = today.addDays(-(30 + pick(3 * 365)));
        if (walkThrough)
            sold = today.addDays(-200);
        // Falls in the month after the sale, on a day up to 28 that exists in each later month
        // too. addMonths shortens a month end, so a sale on 31 January still leads to February.
        const QDate firstDue(sold.addMonths(1).year(), sold.addMonths(1).month(), 1 + pick(28));
        // A fixed o.months skips this draw, so the same seed gives other customers than a run with
        // mixed terms.
        int months = o.months > 0 ? o.months : monthsMix[pick(6)];
        if (walkThrough && o.months == 0)
            months = 12;
        const qint64 total = product.price;
        const qint64 down = chance(40) ? (total / 10) / 1000 * 1000 : 0;
        const qint64 initialDiscount = chance(20) ? 50000 : 0;
        const qint64 principal = total - down - initialDiscount;
        // Rounded down to whole hundreds; the last line takes up the rest. A principal of 1030000
        // over 12 months gives 85833, so 85800 a month, and a last line of 1030000 - 11 * 85800 =
        // 86200. The lines therefore add up to the principal exactly.
        const qint64 monthly = principal / months / 100 * 100;
        // How this customer pays: 0 all due lines, 1 stopped paying, 2 never paid
        int behaviour = pick(10) < 7 ? 0 : (pick(2) == 0 ? 1 : 2);
        // Number of the last line that is paid. For a customer who stopped it runs from 0 to
        // months - 1, so at least one line stays open, and 0 means that not even the first was
        // paid.
        int stopAfter = behaviour == 1 ? pick(months) : months;
        if (walkThrough) {
            behaviour = 0;
            stopAfter = months;
        }
        const QString channel = QStringList{"0000", "0001", "0005", "0011", "0012"}[pick(5)];

        qint64 paidSum = 0, discountSum = 0, feeSum = 0;
        QDate lastPaid;
        for (int k = 1; k <= months; ++k) {
            const QDate due = MonthsAfter(firstDue, k - 1);
            const qint64 amount = k < months ? monthly : principal - monthly * (months - 1);
            // A line not yet due is never paid ahead. The overdue sum after the loop uses the
            // opposite of this test on the lines already due, so the two conditions must change
            // together.
            const bool paid = behaviour != 2 && due <= today && k <= stopAfter;
            QDate payDay, postDay;
            qint64 paidAmount = 0, discount = 0, fee = 0;
            if (paid) {
                // Paid up to five days after the due date, but not later than today.
                payDay = due.addDays(pick(6));
                if (payDay > today)
                    payDay = today;
                postDay = payDay.addDays(1);
                discount = (k == months && chance(30)) ? qMin<qint64>(amount, 10000) : 0;
                fee = channel == "0001" ? 300 : 0;
                // Payment, discount and fee together make up the line's amount. A last line of
                // 86200 with a discount of 10000 and the fee of 300 is stored as 75900 paid.
                paidAmount = amount - discount - fee;
                paidSum += paidAmount;
                discountSum += discount;
                feeSum += fee;
                lastPaid = payDay;
            }
            lines.add({office, number, k, date(due), amount, date(payDay), date(postDay), paid ? paidAmount : 0, discount,
                       qint64(0), paid ? channel : QString(), 0, 0, 0, 0, paid, false, fee});
            ++result.scheduleLines;
        }
        // Fees count as collected, since the customer paid them. With that, the balance below
        // equals the sum of the unpaid lines and reaches exactly 0 when the whole schedule is
        // paid, which the completion date and the status values in the customer row rely on.
        const qint64 collected = paidSum + feeSum;
        const qint64 balance = principal - collected - discountSum;
        qint64 overdue = 0;
        // Adds the lines that are due but unpaid. Lines that fall due later are part of the
        // balance but not of this sum.
        for (int k = 1; k <= months; ++k)
            if (MonthsAfter(firstDue, k - 1) <= today && (behaviour == 2 || k > stopAfter))
                overdue += k < months ? monthly : principal - monthly * (months - 1);
        // 월정액2 receives the discount given at the sale, while 할인액 receives those given on schedule
        // lines. So 총금액 less 계약금, 월정액2, 수금액 and 할인액 gives 잔액. The payer number is filled for
        // channel 0000 alone, and the completion date needs both a settled balance and a payment.
        customers.add({office, number, name, rrn, addr, post.zip, post.ddd, phone,
                       chance(30) ? QString("%1 %2 직장").arg(post.sido, post.gugun) : QString(), QString(), QString(), QString(),
                       QString(), QString(), QString(), QString(),
                       mobile, chance(10) ? QString::asprintf("010-%04d-%04d", pick(10000), pick(10000)) : QString(),
                       name, chance(30) ? "한결상사" : "", "1", date(sold), date(sold), date(firstDue), product.code,
                       QString::asprintf("%04d", 11 + pick(9)), channel, total, down, months, monthly, initialDiscount,
                       collected, discountSum, balance, qint64(0), qint64(0), overdue, 0,
                       behaviour == 2 ? "4" : (behaviour == 1 ? "5" : "0"), 0, 0, balance == 0 ? "2" : "0", "0",
                       qint64(0), qint64(0), 0, "00", 0, false, QString(),
                       chance(50) ? QString::asprintf("S%03d", 1 + pick(5)) : QString(),
                       channel == "0000" ? QString::asprintf("%010d", pick(1000000000)) : QString(), QString(), "0", "0",
                       false, qint64(0), feeSum, balance <= 0 && lastPaid.isValid() ? date(lastPaid) : date(QDate())});
        if (chance(25)) {
            // Within the last 60 days, at a time from 09:00 to 17:59; a promised date, where there
            // is one, lies a week after the call.
            QDate day = today.addDays(-pick(60));
            calls.add({office, number, date(day), QString::asprintf("%02d:%02d", 9 + pick(9), pick(60)),
                       QString::asprintf("%04d", 1 + pick(6)), kCallTexts[pick(5)],
                       chance(40) ? date(day.addDays(7)) : date(QDate()), QString::number(pick(7))});
        }
        if (chance(10))
            states.add({office, number, date(today.addDays(-pick(90))), "지로용지 출력"});
        ++result.customers;
        // Reports after each full thousand and at the end: 2500 customers give calls with 1000,
        // 2000 and 2500.
        if (o.progress && (n % 1000 == 999 || n + 1 == o.customers))
            o.progress(n + 1, o.customers);
    }
    // The flushes come before the commit, so that rows the bulk inserts still hold become part of
    // the same transaction.
    customers.flush();
    lines.flush();
    calls.flush();
    states.flush();
    tx.commit();
    return result;
}

namespace {

// A blank value and the literal text Null both count as not set.
bool unset(const QString& file, const QString& section, const QString& key) {
    return ReadIniValue(file, section, key).trimmed() == QStringLiteral("Null") ||
           ReadIniValue(file, section, key).trimmed().isEmpty();
}

// Returns true when the key already has a value or there is nothing to write, so running it again
// keeps what the user has entered. It returns false just for a failed write, and then fills
// *error, which must not be null.
bool setIfUnset(const QString& file, const QString& section, const QString& key, const QString& value,
                QString* error) {
    if (!unset(file, section, key) || value.isEmpty())
        return true;
    if (WriteIniValue(file, section, key, value))
        return true;
    *error = QString("설정 파일에 쓸 수 없습니다: %1 [%2] %3").arg(ResolveIniFile(file), section, key);
    return false;
}

// The banks of the sample Bank.txt (name=code), as the CMS list reads them.
const char* const kBanks[] = {"국민은행=004", "기업은행=003", "농협=011",     "우리은행=020", "신한은행=088",
                              "하나은행=081", "부산은행=032", "대구은행=031", "우체국=071",   "SC제일은행=023",
                              "씨티은행=027", "경남은행=039", "광주은행=034", "수협=007",     "새마을금고=045"};

}  // namespace

bool PrepareDemoFolder(const DemoFolderOptions& o, QString* error) {
    const QString env = QStringLiteral("Environment.ini");
    // The engine is written only when there is no settings file yet. An existing file without this
    // key is left as it is, so a desk already set up is not switched to SQLite.
    if (!QFileInfo::exists(ResolveIniFile(env)) && !setIfUnset(env, "SYSTEM", "DBEngine", "SQLite", error))
        return false;
    // The four VAN settings belong together: a folder that already names a VAN library gets none
    // of the demo values.
    if (unset(env, "VAN", "VanLibrary") && !o.vanLibrary.isEmpty()) {
        if (!setIfUnset(env, "VAN", "VanLibrary", o.vanLibrary, error) ||
            !setIfUnset(env, "VAN", "SignPadLibrary", o.signPadLibrary, error) ||
            !setIfUnset(env, "VAN", "VanDeveloperCode", "DEMO01", error) ||
            !setIfUnset(env, "VAN", "VanMerchantInfo", "DEMO1", error))
            return false;
    }
    if (!setIfUnset(env, "WEBOFFICE", "Library", o.webOfficeLibrary, error))
        return false;
    // A link key of this demo desk only, never one built into the program.
    QString key = "demo-";
    // Each round adds 32 random bits as eight hex digits, padded so that 0x1f becomes 0000001f.
    // The key thus has a fixed length of 37 characters.
    for (int i = 0; i < 4; ++i)
        key += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    // A key from an earlier run is kept and the new one dropped, so the folder still matches rows
    // that ApplyDemoLinkKey has filled before.
    if (!setIfUnset(env, "WEBOFFICE", "DemoLinkKey", key, error))
        return false;
    // the settings file now holds a link key: for this desk's user only
    QFile::setPermissions(ResolveIniFile(env), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    if (ShareFolder().isEmpty()) {
        const QString share = AppPath() + "share/";
        if (!QDir().mkpath(share)) {
            *error = QString("배당폴더를 만들 수 없습니다: %1").arg(share);
            return false;
        }
        if (!WriteIniValue("user", "Path", "ConDB", share)) {
            *error = QString("설정 파일에 쓸 수 없습니다: %1").arg(ResolveIniFile("user"));
            return false;
        }
    }
    // Read again, because the block above may just have set it. mkpath also succeeds for a folder
    // that exists, so this creates a configured share folder that is not there yet.
    const QString share = ShareFolder();
    if (!QDir().mkpath(share)) {
        *error = QString("배당폴더를 만들 수 없습니다: %1").arg(share);
        return false;
    }
    const QString bankList = share + "Bank.txt";
    // An existing list is kept, so changes made to it survive another run.
    if (!QFileInfo::exists(bankList)) {
        QFile f(bankList);
        QByteArray text;
        for (const char* b : kBanks)
            text += QByteArray(b) + "\r\n";
        // A short write counts as a failure too, hence the comparison with the full size.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            *error = QString("Bank.txt를 쓸 수 없습니다: %1").arg(bankList);
            return false;
        }
    }
    return true;
}

// Gives the folder's link key to company rows that have a group address but no key of their own.
// Without a key in the settings it returns 0 before it touches the database. Rows that already
// hold a key are left alone, so a repeated call does not replace it.
int ApplyDemoLinkKey(DbConnection& db) {
    const QString key = ReadIniValue("Environment.ini", "WEBOFFICE", "DemoLinkKey").trimmed();
    if (key.isEmpty() || key == QStringLiteral("Null"))
        return 0;
    Transaction tx(db);
    Query q(db);
    // A comparison with null is not true in SQL, so a row with a null key would be passed over
    // without the coalesce.
    q.sql("update 자사 set 연동키 = :k where coalesce(연동키, :e1) = :e2 and coalesce(그룹주소, :e3) <> :e4")
        .bind("k", key)
        .bind("e1", QString(""))
        .bind("e2", QString(""))
        .bind("e3", QString(""))
        .bind("e4", QString(""));
    const int n = q.exec();
    tx.commit();
    return n;
}
