// The certified-content letter and the payment-order application.
#include "core/helpers.h"
#include "core/won.h"
#include "documents/notice_drawing.h"

using namespace notice_draw;

namespace {

const QString kSerif = QStringLiteral("바탕");

// Puts the long form of the date into out, or fills error with the field's name, the customer
// number and the customer's name. The three values go in by one arg call, so a place marker inside
// a name is not replaced in turn.
bool DateOrFail(const QString& text, const QString& what, const NoticeCustomer& c, QString* out, QString* error) {
    if (LongDateOfText(text, out))
        return true;
    *error = QStringLiteral("%1이(가) 올바른 날짜가 아닙니다: %2 %3").arg(what, c.shownNumber(), c.name.trimmed());
    return false;
}

// Reads both dates before the first drawing call; the || stops at the first failure, and error
// then names that field alone. Below the second heading box the lines have no fixed height: each
// follows from where the paragraph before it ended.
bool Certified(const Pen& p, const NoticeInput& in, const OwnCompany& k, QString* error) {
    const NoticeCustomer& c = in.customer;
    QString sold, start;
    if (!DateOrFail(c.saleDate, QStringLiteral("판매일"), c, &sold, error) ||
        !DateOrFail(c.collectDate, QStringLiteral("수금일"), c, &start, error))
        return false;
    p.box(100, 145, 2000, 220, QStringLiteral("내 용 증 명"), 1, kSerif, 20, true);
    p.text(160, 335, QStringLiteral("수 신 : ") + c.name.trimmed() + "(" + c.shownNumber() + ")", kSerif, 10);
    p.text(160, 405, QStringLiteral("주 소 : ") + c.mailingAddress(), kSerif, 10);
    p.text(160, 535, QStringLiteral("발 신 : ") + k.name + QStringLiteral(" 대표이사 ") + k.representative, kSerif, 10);
    p.text(160, 605, QStringLiteral("주 소 : ") + k.address, kSerif, 10);
    p.text(160, 745, QStringLiteral("근 거 : 물품대금 내용통보"), kSerif, 10);
    p.box(100, 830, 2000, 935, QStringLiteral("내 용 증 명 발 송 요 인"), 1, kSerif, 16);

    const int x = 160, y0 = 1045, pitch = 69, w = 1760;
    auto para = [&](int line, const QString& t, bool bold = false) {
        return p.paragraph(x, y0, pitch, line, t, kSerif, 10, bold, w, false);
    };
    auto at = [&](int line, int lx, const QString& t, bool bold = false) { p.text(lx, y0 + pitch * line, t, kSerif, 10, bold); };
    const QString product = c.productFound ? " " + c.productName + QStringLiteral("(제조원: ") + c.maker +
                                                 QStringLiteral(") 제품 금 ") + Won(c.total).text()
                                           : QString();
    const QString name = c.name.trimmed();
    // para hands back the line it ended on, and what follows counts from there, so a long name or
    // product pushes the rest of the letter down. Adding 2 leaves one blank line.
    int line = para(0, "1. " + name + QStringLiteral(" 귀하는 ") + sold + product + QStringLiteral("원의 상품을 ") + name +
                           QStringLiteral("의 성명으로 구입하였고, 이 금액을 ") + start + QStringLiteral("부터 ") +
                           QString::number(c.months) +
                           QStringLiteral("회 분할로 입금하기로 약정하고 위 상품을 인수하였으나 수 차례 독촉에도 불구하고 금 ") +
                           Won(c.collected).text() + QStringLiteral("원 입금 후 잔액 ") + Won(c.balance).text() +
                           QStringLiteral("원을 현재까지 연체하고 있습니다."));
    line += 2;
    at(line, x, QStringLiteral("2. 당부 드리는 말씀"));
    line = para(line + 1, QStringLiteral("당사의 수차 불입 독촉에도 불구하고 현재까지 완불하지 않고 있으므로 당사는 부득이 법 "
                                         "조치를 취하는 것이 마땅하나 상호간 필요 이상의 피해가 발생하지 않도록 최종 내용 증명을 "
                                         "통보하오니 ") +
                              LongDate(in.due) + QStringLiteral("까지 즉시 불입하여 주시기 바랍니다."));
    line += 2;
    at(line, x, QStringLiteral("3. “주의”"));
    line = para(line + 1, QStringLiteral("만약 금번 통보에도 아무런 대책이 없을 시에는 고의적으로 계약을 파기한 것으로 간주하여 "
                                         "법원에 전액에 대한 일괄 지급 청구 소송을 제기할 것이며 아울러 당사와의 거래정보가 "
                                         "신용정보기관에 제공되어져 고객 본인의 신용과 명예가 훼손됨은 물론 신용상의 불이익을 입게 "
                                         "될 수 있음을 유념하시기 바랍니다."));
    line = para(line + 2, QStringLiteral("4. 법 조치를 취할 경우 법원에 소요되는 경비일체, 소송비용, 압류, 경매비용을 귀하가 "
                                         "추가로 부담하게 됨을 아울러 통보합니다."));
    line += 2;
    // The amount asked for is the balance plus its late fee: 100,000 gives 100,000 + 5,000 =
    // 105,000.
    const QString pay = QStringLiteral("납입할 금액 : ") + Won(c.balance + LateFee(c.balance)).text();
    at(line, x, pay, true);
    // p.after is given pay with the font, size and weight it was just drawn in, to find the x for
    // the text beside it. Change the drawing and this call together.
    at(line, p.after(590, x, pay, kSerif, 10, true), QStringLiteral("납입 기한 : ") + LongDate(in.due), true);
    at(++line, x, QStringLiteral("입금계좌 : ") + k.bank + " " + k.account + QStringLiteral(" 예금주: ") + k.holder, true);
    at(++line, x, QStringLiteral("연락처 : ") + k.telephone());
    line += 2;
    at(line, 1200, LongDate(in.today));
    // The label and the company name share one line, so only the first of the two calls raises
    // line.
    at(++line, 1200, QStringLiteral("내용증명 발송인  "));
    at(line, 1550, k.name);
    at(++line, 1550, QStringLiteral("대표이사 ") + k.representative + QStringLiteral(" (인)"));
    return true;
}

// Drops the hyphen and sets a new one between blanks after the third character: "123-456" and
// "123456" both give "123 - 456". Anything past the sixth character is cut off. remove works in
// place, hence the copy.
QString ZipSpread(const QString& zip) {
    const QString z = QString(zip).remove('-');
    return z.left(3) + " - " + z.mid(3, 3);
}

void PaymentOrder(const Pen& p, const NoticeInput& in, const OwnCompany& k) {
    const NoticeCustomer& c = in.customer;
    p.box(100, 145, 2000, 220, QStringLiteral("지 급 명 령 신 청"), 1, kSerif, 20);
    p.text(230, 335, QStringLiteral("채권자 : ") + k.name, kSerif, 11);
    p.text(390, 395, k.address, kSerif, 11);
    p.text(390, 455, QStringLiteral("대표이사 ") + k.representative, kSerif, 11);
    p.text(390, 515, "TEL(" + k.ddd + ")" + k.phone + QStringLiteral(" (우 ") + ZipSpread(k.zip) + ")", kSerif, 11);
    p.text(230, 635, QStringLiteral("채무자 : ") + c.name + " (" + c.residentFront.trimmed() + "-" + c.residentBack.trimmed() + ")",
           kSerif, 11);
    p.text(390, 695, c.mailingAddress(), kSerif, 11);
    p.text(390, 755, QStringLiteral("송달장소 : ") + c.mailingAddress(), kSerif, 11);
    p.box(100, 875, 2000, 925, QStringLiteral("청 구 취 지"), 1, kSerif, 14);

    const int x = 230, w = 1670;
    const QString balance = Won(c.balance).text(), total = Won(c.total).text();
    auto paraA = [&](int line, const QString& t) { return p.paragraph(x, 1000, 60, line, t, kSerif, 11, false, w, false); };
    int m = paraA(0, QStringLiteral(" 채무자는 채권자에게 금 ") + balance + QStringLiteral("원 및 이에 대한 지급명령 정본 송달 익일부터 ") +
                         QStringLiteral("완제일까지 연 2할의 비율에 의한 금원과 아래 독촉 절차 비용을 지급하라."));
    p.text(x, 1000 + 60 * ++m, QStringLiteral("라는 지급명령을 구합니다."), kSerif, 11);
    // This sum and the breakdown on the next line are fixed text and must agree: 1,000 + 24,480 +
    // 800 = 26,280.
    p.text(x, 1000 + 60 * ++m, QStringLiteral("독촉절차비용 : 26,280원"), kSerif, 11);
    p.text(x, 1000 + 60 * ++m, QStringLiteral("(내역 :인지대 1,000원 송달료 24,480원 등기부등본 800원 기타)"), kSerif, 11);
    p.box(100, 1120 + 60 * m, 2000, 1170 + 60 * m, QStringLiteral("청 구 원 인"), 1, kSerif, 14);

    // Same pitch as paraA but ten units lower; the closing lines also count from 1010.
    auto paraB = [&](int line, const QString& t) { return p.paragraph(x, 1010, 60, line, t, kSerif, 11, false, w, false); };
    // The fallback has to be settled before the sentence is built, since ObjectParticleOrder
    // chooses the particle from this same word: 상품 ends in a consonant and takes 을.
    const QString product = c.productName.isEmpty() ? QStringLiteral("상품") : c.productName;
    // Without a maker (no product row) the sentence starts at the product.
    const QString maker = c.maker.isEmpty() ? QString() : c.maker + QStringLiteral("에서 제조하고 당사에서 판매하고 있는 ");
    int line = paraB(m + 4, QStringLiteral("1) 채무자 ") + c.name + TopicParticle(c.name) + maker + product +
                                ObjectParticleOrder(product) + QStringLiteral("가격 ") + total + QStringLiteral("원을 ") +
                                QString::number(c.months) + QStringLiteral("회 분할로 입금시키기로 ") +
                                QStringLiteral("상품 주문서에 자필 서명 날인하고 상품을 인수하였던 바, ") +
                                QStringLiteral("납부해야 할 금 ") + total + QStringLiteral("원 중 금 ") +
                                Won(c.collected).text() + QStringLiteral("원 입금시키고 잔액 ") + balance +
                                QStringLiteral("원을 현재까지 연체하고 있습니다."));
    line = paraB(line + 1, QStringLiteral("2) 채권자는 채무자에 대하여 여러 경로를 통해 총 금액 ") + balance +
                               QStringLiteral("원을 입금시켜 줄 것을 독촉장 발송, 전화독촉 등 수 차례에 걸쳐 종용하였음에도 "
                                              "불구하고 지금까지 완납하지 않고 있습니다."));
    line = paraB(line + 1, QStringLiteral("3) 따라서 채권자는 채무자로부터 매매대금 금 ") + balance +
                               QStringLiteral("원 및 이에 대한 지연 손해금과 독촉 절차 비용을 지급 받고자 부득이 신청에까지 "
                                              "이르게 된 것입니다."));
    line += 2;
    p.text(1200, 1010 + 60 * line, LongDate(in.today), kSerif, 11);
    line += 2;
    p.text(1145, 1010 + 60 * line, QStringLiteral("채권자 : ") + k.name + QStringLiteral(" (인)"), kSerif, 11);
    ++line;
    p.text(1295, 1010 + 60 * line, QStringLiteral("대표이사 ") + k.representative, kSerif, 11);
}

}  // namespace

namespace notice_draw {

// Only the certified letter can fail. Any other kind is drawn as a payment order and returns true
// with error untouched, so the caller must send nothing but these two kinds here.
bool DrawLegal(const Pen& p, const NoticeInput& in, const OwnCompany& k, QString* error) {
    if (in.kind == kNoticeCertified)
        return Certified(p, in, k, error);
    PaymentOrder(p, in, k);
    return true;
}

}  // namespace notice_draw
