// The welcome notice, the overdue notice, the dunning letter and the final
// demand.
#include "core/helpers.h"
#include "core/won.h"
#include "documents/notice_drawing.h"

using namespace notice_draw;

namespace {

const QString kGothic = QStringLiteral("맑은 고딕");
const QString kStrong = QStringLiteral("HY강M");

void Title(const Pen& p, const QString& title) {
    p.line(150, 955, 2000, 955, 1, QColor(0x80, 0x80, 0x80), false);
    p.box(100, 1040, 2000, 1115, title, 1, QStringLiteral("HY동녘B"), 22);
}

// Only the bank details and the telephone number come from k; the rest is fixed wording, so this
// letter needs no customer data and cannot fail.
void Welcome(const Pen& p, const OwnCompany& k) {
    const QString hand = QStringLiteral("한양해서");
    p.box(100, 1195, 2000, 1240, QStringLiteral("안녕하십니까?"), 1, hand, 13);
    p.box(100, 1255, 2000, 1295, QStringLiteral("금번 귀하를 당사 고객으로 모시게 됨을 진심으로 감사 드립니다."), 1, hand, 13);
    p.box(100, 1315, 2000, 1355,
          QStringLiteral("앞으로도 보다 더 좋은 상품을 보급하여 고객님께 보답하고자 최선을 다하겠습니다."), 1, hand, 13);
    p.box(100, 1370, 2000, 1415, QStringLiteral("아울러 몇 가지 사항을 아래와 같이 안내하오니 참조하시기 바랍니다."), 1,
          hand, 13);
    p.box(100, 1470, 2000, 1505, QStringLiteral("--- 아 래 ---"), 1, QStringLiteral("HY그래픽"), 10);
    // Long items are broken by hand: a continuation or note is a row of its own, at x 170 instead
    // of 120. The 5% in item 4 is plain text, separate from LateFee, so a change of the rate has
    // to be made in both places.
    const struct {
        int x, y;
        const char* t;
    } rows[] = {
        {120, 1563, "1. 송부된 지로용지는 전국의 금융기관을 통하여 납부하실 수 있습니다."},
        {120, 1625, "2. 이사 또는 주소, 전화번호 변경 및 용지 분실 시 연락을 주시면 재 발행해 드리겠습니다."},
        {120, 1685, "3. 완납 될 때까지 영수증은 잘 보관하시기 바랍니다."},
        {120, 1745, "4. 대금을 연체 시에는 (납기 마감 일자로) 5%의 가산금을 더 납입하게 되므로 매월 마감일 전에 납부하시기 "},
        {170, 1810, "바랍니다."},
        {120, 1870, "5. 상품에 하자가 있을 시에는 즉시 교환해 드립니다."},
        {120, 1930, "6. 상품의 반품은 10일 이내에 서면(내용증명)으로 할 수 있으며, 이후 반품은 인정하지 않습니다."},
        {170, 1995, "(주의, 개봉하여 드신 제품은 반품이 되지 않으니 유의하여 주시기 바랍니다.)"},
    };
    for (const auto& r : rows)
        p.text(r.x, r.y, QString::fromUtf8(r.t), kGothic, 10);
    // A p.text call carries one colour, so the red mark is drawn apart from the words that start
    // at x 160.
    p.text(120, 2100, QStringLiteral("※"), kGothic, 10, false, Qt::red);
    p.text(160, 2100, QStringLiteral("특별행사"), kGothic, 10);
    p.text(145, 2160,
           QStringLiteral("동봉된 일시불 용지로 기한 내에 납부하시는 경우 또는 아래의 계좌로 일시불 송금하시는 경우에 한해서"),
           kGothic, 10);
    p.text(145, 2220, QStringLiteral("5% 할인해 드립니다. [ ") + k.bank + " : " + k.account + QStringLiteral(" 예금주 : ") +
                          k.holder + " ]",
           kGothic, 10);
    p.text(120, 2330, QStringLiteral("※"), kGothic, 10, false, Qt::red);
    p.text(160, 2330, QStringLiteral("기타 문의 사항이 있으실 경우 아래의 연락처로 문의하시면 상세히 안내해 드리겠습니다."),
           kGothic, 10);
    p.text(160, 2390, QStringLiteral("그럼 고객님께서 하시는 일마다 무궁한 발전과 가정에 행운이 깃드시길 기원합니다."),
           kGothic, 10);
    p.text(120, 2495, QStringLiteral("연락처 ") + k.telephone(), kGothic, 10);
}

// The sale date is the one value that can stop this letter. By the time it is read, DrawLetter has
// already drawn the address blocks and the title, so false means the page is not to be used.
bool Overdue(const Pen& p, const NoticeInput& in, const OwnCompany& k, QString* error) {
    const NoticeCustomer& c = in.customer;
    QString sold;
    if (!LongDateOfText(c.saleDate, &sold)) {
        *error = QStringLiteral("판매일이 올바른 날짜가 아닙니다: %1 %2").arg(c.shownNumber(), c.name.trimmed());
        return false;
    }
    // a goes into both the sentence about the arrears and the request for payment, so the two name
    // the same amount; it stays empty when no unpaid instalment is found.
    const FirstUnpaid f = FindFirstUnpaid(c);
    const QString a = f.found ? Won(f.amount).text() : QString();
    p.text(130, 1195, QStringLiteral("고객번호 : ") + c.shownNumber(), kStrong, 12);
    p.text(130, 1280, QStringLiteral("성     명 : ") + c.name.trimmed(), kStrong, 12);
    p.text(130, 1428, QStringLiteral("안녕하십니까?"), kStrong, 12);
    p.text(130, 1515, QStringLiteral("귀하께서 당사의 고객이 되어 주신데 대해 진심으로 감사드립니다."), kStrong, 12);
    p.text(130, 1602, QStringLiteral("당사에서는 보다 많은 분들에게 품질이 우수한 상품을 저렴하게 공급하고자 최선을 다하고"),
           kStrong, 12);
    p.text(130, 1689, QStringLiteral("있으며 고객분들의 협조로 날로 번창하고 있습니다."), kStrong, 12);
    const QString para = QStringLiteral("하오나 귀하께서 ") + sold + QStringLiteral(" 구입하신 상품대금(") + c.productList() +
                         QStringLiteral(") 총액 ") + Won(c.total).text() + QStringLiteral("원 중 ") +
                         QString::number(f.number) + QStringLiteral("회분 ") + a +
                         QStringLiteral("원이 연체되어 업무에 차질을 빚고 있습니다.");
    // The pitch of 87 carries on the spacing of the lines above (1515, 1602, 1689, then 1776). The
    // next text stands fixed at 2045, so there is room for three lines, at 1776, 1863 and 1950; a
    // fourth would fall at 2037 and run into it.
    p.paragraph(130, 1776, 87, 0, para, kStrong, 12, false, 1820, true);
    const QString ask = LongDate(in.due) + QStringLiteral("까지 ") + a + QStringLiteral("원 입금 부탁 드립니다. ");
    p.text(130, 2045, ask, kStrong, 12, true);
    // The balance follows ask on the same line, so p.after must get ask in the font, size and
    // weight used to draw it.
    p.text(p.after(1220, 130, ask, kStrong, 12, true), 2045,
           QStringLiteral("(총 잔액은 ") + Won(c.balance).text() + QStringLiteral("원입니다.)"), kStrong, 12, true);
    p.text(130, 2220, QStringLiteral("귀하의 앞날에 무궁한 발전과 평안이 깃드시길 기원합니다."), kStrong, 12);
    p.text(130, 2315, QStringLiteral("☞ "), kStrong, 12);
    p.text(190, 2310, QStringLiteral("지 불 방 법"), kStrong, 13, true);
    p.text(130, 2405, QStringLiteral("1. 자동이체 고객 중 자동인출 될 통장에 잔고가 있거나 채워두셨다면 즉시 연락 바랍니다."),
           kStrong, 12);
    p.text(130, 2495, QStringLiteral("2. 무통장 온라인 입금 (고객성명 기재 바랍니다.)"), kStrong, 12);
    p.text(130, 2585, QStringLiteral("※대리인 명의로 온라인 입금시 당사로 전화를 주셔서 실구입자명을 알려 주십시오."), kStrong,
           12, true);
    p.text(130, 2670, k.bank + " : " + k.account + QStringLiteral(" 예금주 : ") + k.holder + QStringLiteral("  ☎ ") +
                          k.telephone(),
           kStrong, 15, true);
    return true;
}

// o holds the figures DrawLetter has already parsed, so nothing here can fail. Only the two
// opening paragraphs flow; from y 1970 on the lines stand at fixed heights.
void Dunning(const Pen& p, const NoticeInput& in, const OwnCompany& k, const OverdueAmounts& o) {
    const NoticeCustomer& c = in.customer;
    p.text(130, 1195, QStringLiteral("고객번호 : ") + c.shownNumber(), kStrong, 12);
    p.text(130, 1280, QStringLiteral("성     명 : ") + c.name.trimmed(), kStrong, 12);
    p.text(130, 1428, QStringLiteral("안녕하십니까?"), kStrong, 12, true);
    const QString p1 = QStringLiteral("귀하께서 구입하신 상품 대금(") + c.productWithEtc() +
                       QStringLiteral(") 불입 약정을 지키지 않아 1차 안내문을 ") +
                       QStringLiteral("발송하였으나 납입 기한내에 입금되지 않아 당사 관리업무상 막대한 지장을 초래하고 있습니다.");
    const QString p2 = QStringLiteral("물론 귀하의 부득이한 사정으로 미납되었을 줄로 사료되오나 2차 납입기한까지 아래와 같은 "
                                      "방법으로 납부하여 주시기 바랍니다.");
    const int last = p.paragraph(130, 1515, 77, 0, p1, kStrong, 12, true, 1800, false);
    p.paragraph(130, 1515, 77, last + 1, p2, kStrong, 12, true, 1800, false);
    p.text(130, 1970,
           QStringLiteral("연체금액 : ") + Won(o.delay).text() + QStringLiteral("원  연체료 : ") + Won(o.fee).text() + "원",
           kStrong, 12);
    const QString pay = QStringLiteral("납입할 금액 : ") + Won(o.sum()).text() + "원";
    p.text(130, 2080, pay, kStrong, 13, true);
    p.text(p.after(715, 130, pay, kStrong, 13, true), 2080, QStringLiteral("납입 기한 : ") + LongDate(in.due), kStrong, 13,
           true);
    p.text(130, 2205, QStringLiteral("(※ 3개월 이상 연체시 전체금액을 청구하오니 유의하시기 바랍니다.)"), kStrong, 12);
    p.text(130, 2310, QStringLiteral("☞ 지 불 방 법"), kStrong, 12);
    p.text(130, 2420, QStringLiteral("◈ 무통장 온라인 입금(고객성명 기재 바랍니다.)"), kStrong, 12);
    p.text(130, 2530, QStringLiteral("※대리인 명의로 온라인 입금시 실 구입자는 당사로 꼭 연락 주세요."), kStrong, 12);
    const QString bank = k.bank + " : " + k.account + " ";
    p.text(130, 2640, bank, kStrong, 13, true);
    p.text(p.after(710, 130, bank, kStrong, 13, true), 2640,
           QStringLiteral("예금주 : ") + k.holder + QStringLiteral("   ☎ ") + k.telephone(), kStrong, 12, true);
}

void FinalDemand(const Pen& p, const NoticeInput& in, const OwnCompany& k, const OverdueAmounts& o) {
    const NoticeCustomer& c = in.customer;
    const QString f = QStringLiteral("새굴림");
    // The body is broken into lines by hand, one entry for each, and only the fourth takes a
    // value, the product. When the wording changes, the breaks have to be set anew.
    const QString rows[] = {
        QStringLiteral("안녕하십니까?"),
        QStringLiteral("먼저 귀하와 당사간에 체결했던 계약이 실효를 거두지 못함으로 인해 마지막으로 최후통첩을 하게 됨을"),
        QStringLiteral("매우 유감스럽게 생각합니다."),
        QStringLiteral("귀하께서 당사의 직원으로부터 구입하신 상품대금(") + c.productWithEtc() +
            QStringLiteral(")이 수개월간 연체되어"),
        QStringLiteral("당사 업무에 막대한 지장을 초래하여 경제적인 손실과 인력의 낭비로 많은 어려움을 겪고 있습니다."),
        QStringLiteral("그간에도 귀댁에 수 차례에 걸쳐 전화 혹은 서면으로 연락 드린 바 있으나 해결이 되지 아니한 관계로"),
        QStringLiteral("당사에서는 부득이 금번 관할법원(계약서에 의한 합의 법원)에 정식으로 제소하기에 앞서 본 통고문을"),
        QStringLiteral("보내드리게 되었습니다."),
        QStringLiteral("귀하의 개인적인 사정을 이해 못함을 아니오나 귀하의 장기체납으로 인하여 당사에서 겪는 고충 또한 십분"),
        QStringLiteral("이해하시어 꼭 금번만큼은 납부 일까지 아래의 납부방법으로 불입하여 주실 것을 촉구하는 바입니다."),
        QStringLiteral("만일 소정 기일까지의 의무를 이행하지 않을 경우 지불의사가 없는 것으로 간주 총 금액에 대한 연 20%의"),
        QStringLiteral("연체료, 총 금액, 법적 절차에 소요되는 제반 비용 일체를 소송 제기하여 청구할 것 임을 사전 통보하는"),
        QStringLiteral("바입니다."),
        QStringLiteral("따라서 상호간 필요이상의 시간 낭비와 피해가 발생하지 않도록 협조 있으시길 바랍니다."),
    };
    // The bound has to match the length of rows. The last one lies at 1200 + 70 * 13 = 2110, above
    // the table's top edge at 2230.
    for (int i = 0; i < 14; ++i)
        p.text(110, 1200 + 70 * i, rows[i], f, 10);
    for (int y : {2230, 2305, 2380})
        p.line(180, y, 1880, y, 2, Qt::black);
    // Seven edges bound six columns and serve both the vertical rules and the cells, so a moved
    // column keeps its lines and text together. The outer two must match the ends of the
    // horizontal rules, 180 and 1880.
    const int xs[] = {180, 440, 725, 1065, 1345, 1570, 1880};
    for (int x : xs)
        p.line(x, 2230, x, 2380, 2, Qt::black);
    const QString titles[] = {QStringLiteral("고 객 번 호"), QStringLiteral("성 명"),    QStringLiteral("납입기한"),
                              QStringLiteral("연체금액"),    QStringLiteral("연 체 료"), QStringLiteral("총 납입금액")};
    // Paired with titles by position: a new column needs an entry in both, another edge in xs and
    // a higher loop bound.
    const QString values[] = {c.shownNumber(),          c.name.trimmed(),        LongDate(in.due),
                              Won(o.delay).text(),    Won(o.fee).text(),     Won(o.sum()).text()};
    // Cell i lies between xs[i] and xs[i + 1]; for the last, i = 5, that is 1570 to 1880. The
    // heights 2230, 2305 and 2380 repeat those of the rules above.
    for (int i = 0; i < 6; ++i) {
        p.box(xs[i], 2230, xs[i + 1], 2305, titles[i], 1, kStrong, 11);
        p.box(xs[i], 2305, xs[i + 1], 2380, values[i], 1, kStrong, 11, true);
    }
    const QString g = QStringLiteral("굴림체");
    p.text(110, 2440, QStringLiteral("☞ 지 불 방 법"), g, 12);
    p.text(110, 2540, QStringLiteral("◈ 무통장 온라인 입금(고객성명 기재 바랍니다.)"), g, 12);
    p.text(110, 2640, QStringLiteral("※대리인 명의로 온라인 입금시 실구입자는 당사로 꼭 연락 주세요."), g, 12);
    const QString bank = k.bank + " : " + k.account + " ";
    p.text(110, 2740, bank, kStrong, 14, true);
    p.text(p.after(800, 110, bank, kStrong, 14, true), 2740,
           QStringLiteral("예금주 : ") + k.holder + QStringLiteral("  ☎ ") + k.telephone(), kStrong, 12, true);
}

}  // namespace

namespace notice_draw {

// Expects a kind from 0 to 3: it indexes titles directly, and whatever the switch does not name is
// drawn as a final demand. Sender, recipient and title are common to the four letters; the rest is
// left to the letter's own function.
bool DrawLetter(const Pen& p, const NoticeInput& in, const OwnCompany& k, QString* error) {
    static const char* titles[] = {"안 내 문", "연 체 안 내 문", "독 촉 장", "최 고 장"};
    // The amounts are read before anything is drawn: a letter never shows
    // what was typed where a number belongs.
    OverdueAmounts amounts;
    // Parsing runs only for the two kinds that print these amounts, since && stops before it for
    // the others. For those, amounts keeps its initial state and is not passed on.
    if ((in.kind == kNoticeDunning || in.kind == kNoticeFinalDemand) && !ParseOverdue(in.overdue, &amounts, error))
        return false;
    SenderBlock(p, k, 0);
    RecipientBlock(p, in.customer, 0);
    Title(p, QString::fromUtf8(titles[in.kind]));
    switch (in.kind) {
    case kNoticeWelcome: Welcome(p, k); return true;
    case kNoticeOverdue: return Overdue(p, in, k, error);
    case kNoticeDunning: Dunning(p, in, k, amounts); return true;
    default: FinalDemand(p, in, k, amounts); return true;
    }
}

}  // namespace notice_draw
