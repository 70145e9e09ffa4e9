/*
 * Checks a card request, sends it to the VAN and, when it is granted, turns the reply into a
 * message, a result record and a stored payment row. CheckCardRequest comes first, because it also
 * fills the cardText that RunCardPayment sends and masks. The stored row takes its approval data
 * from the result record and its amounts from the request.
 */
#include "payments/card_payment.h"

#include "core/helpers.h"
#include "core/won.h"
#include "payments/payment_rules.h"
#include "payments/payment_settings.h"
#include "payments/pos_util.h"
#include "payments/van_library.h"

namespace payments {

CardCheck NoTerminalAnywhere() {
    return {QStringLiteral("단말기번호가 등록된 자사가 없어 결제할 수 없습니다.\n"
                           "[자사 관리]에서 자사의 단말기번호를 입력한 뒤 다시 하십시오."),
            QStringLiteral("개시거래 오류"), CardFocus::None};
}

// Returns the first refusal, or nullopt when the request may be sent. The rebuilt cardText stays
// in the request even when a later check refuses it.
std::optional<CardCheck> CheckCardRequest(CardPaymentRequest& r, bool anyTerminal) {
    if (r.terminal.trimmed().isEmpty()) {
        if (!anyTerminal)
            return NoTerminalAnywhere();
        return CardCheck{"단말기번호가 없으므로 결제불가합니다", "개시거래 오류", CardFocus::Month};
    }
    if (r.telephone && r.approvalNo.trimmed().isEmpty())
        return CardCheck{"전화승인일 때는 승인번호가 있어야 합니다\n없다면 카드사에서 ARS로 승인번호를 발급받으세요",
                         "개시거래 오류", CardFocus::ApprovalNo};
    if (!r.cardText.contains('=')) {
        if (r.year.size() != 2 || r.month.size() != 2)
            return CardCheck{"유효기간은 모두 2자리씩 입력해야 합니다", "유효기간 오류", CardFocus::Month};
        // Number 1234-5678-9012-3456 with year 27 and month 05 gives 1234567890123456=2705, year
        // first. Text that already holds "=" is kept and skips the two-digit test.
        r.cardText = QString(r.cardNumber).remove('-').trimmed() + "=" + r.year + r.month;
    }
    if (r.total == 0)
        return CardCheck{"결재금액이 0이 될 수 없습니다.", "결재 오류", CardFocus::None};
    if (!AmountInBound(r.total) || !AmountInBound(r.taxFree))
        return CardCheck{AmountBoundText(), "결재 오류", CardFocus::None};
    if (r.cardText.size() < 16)
        return CardCheck{"카드를 다시 읽혀주십시오.", "카드번호 오류", CardFocus::CardNumber};
    if (r.telephone && r.approvalNo.trimmed().size() < 8)
        return CardCheck{"전화승인번호가 잘못되었습니다.", "승인번호 오류", CardFocus::ApprovalNo};
    return std::nullopt;
}

namespace {

// Runs parallel to kLabelOutput: label i shows output kLabelOutput[i]. The first two are crossed,
// since the response code is output 1 and the slip flag output 0. A new label needs its index at
// the same place there.
const char* const kLabels[] = {"응답코드=[", "전표출력 Flag=[", "승인번호=[", "승인일자=[", "가맹점번호=[",
                               "DDC Flag=[", "DDC전표번호=[", "응답메시지=[", "카드 명=[", "발급사코드=[",
                               "발급사명=[", "매입사코드=[", "매입사명=[", "잔액(Gift카드)=[", "Notice=[",
                               "OCB응답코드=[", "고객명=[", "적립포인트=[", "누적포인트=[", "가용포인트=[",
                               "알림메시지=[", "체크카드플래그=["};
// The output of each label (counted without the first block).
const int kLabelOutput[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

}  // namespace

CardPaymentOutcome RunCardPayment(VanLibrary& van, DbConnection& db, const CardPaymentRequest& req,
                                  const QDateTime& now, const QString& fallbackOffice) {
    const PaymentSettings s = PaymentSettings::Read();
    CardPaymentOutcome out;
    const qint64 magnitude = req.total < 0 ? -req.total : req.total;
    // A tax-free part above the total is cut to it: 15000 on a total of 11000 counts as 11000.
    // Typed signs are dropped here, and cancel alone makes the total negative.
    const qint64 taxFree = qMin(req.taxFree < 0 ? -req.taxFree : req.taxFree, magnitude);
    const qint64 sign = req.cancel ? -1 : 1;
    const qint64 total = sign * magnitude;
    const qint64 vat = sign * VatOf(magnitude, taxFree);
    const QByteArray term = ToCodePage(PadRightSpace(req.terminal.trimmed(), 8));
    const QByteArray card = ToCodePage(req.cardText.trimmed());
    const QByteArray months = MonthsText(req.months).toLatin1();
    const QByteArray amount = AmountText(total).toLatin1(), tax = AmountText(vat).toLatin1();
    const QByteArray no = ToCodePage(req.approvalNo.trimmed());
    const QByteArray date = req.approvalDate.toString("yyMMdd").toLatin1();
    const QByteArray dev = s.developerField(), merch = s.merchantField();

    VanFunction f;
    QList<QByteArray> in;
    if (req.telephone) {
        f = req.cancel ? VanFunction::CreditTelCancel : VanFunction::CreditTelAuth;
        in = {term, "000001", dev, merch, card, "K", months, amount, "", tax, no, date};
    } else if (req.cancel) {
        // Inputs are positional. This list has an extra "0" before the card, so its later fields
        // sit one place further than in the other two. A plain approval leaves the approval number
        // and date blank.
        f = VanFunction::CreditCancel;
        in = {term, "000001", dev, merch, "0", card, "K", months, amount, "", tax, no, date, "", "", "00", ""};
    } else {
        f = VanFunction::CreditAuth;
        in = {term, "", dev, merch, card, "K", months, amount, "", tax, "", "", "", ""};
    }
    const VanReply r = van.call(f, in);
    out.code = r.code;
    // A refusal returns with row, resultRows and store at their defaults, so nothing is stored.
    if (r.code != 0) {
        out.message = QStringList{f == VanFunction::CreditAuth ? "<<신용카드 승인 오류>>" : "<<거래오류>>",
                                  "----------------------------", "오류코드 : " + QString::number(r.code),
                                  VanErrorText(r.code)}
                          .join("\r\n");
        return out;
    }
    // The indexes below fit the telephone reply and shift by one for plain calls: the approval
    // number, index 2, is output 2 by telephone and output 3 otherwise.
    const int base = req.telephone ? 0 : 1;   // the first block of the plain calls is not read
    auto text = [&](int i) { return r.text(base + i); };
    auto raw = [&](int i) { return FromCodePage(r.outputs.value(base + i)); };
    QStringList lines;
    // A telephone reply is shown without the last label, index 21.
    const int count = req.telephone ? 21 : 22;
    for (int i = 0; i < count; ++i)
        lines << QString::fromUtf8(kLabels[i]) + text(kLabelOutput[i]) + "]";
    out.message = lines.join("\r\n");

    // Rows not set here stay empty; 12, 19 and 20 are still read below and add nothing.
    QStringList rows(21);
    rows[6] = ApprovalDateTime(text(3), now);
    rows[7] = text(2);
    rows[10] = CutToBytes(text(8) + "(" + text(10) + ")", 30);
    rows[11] = req.telephone ? CutToBytes(text(12), 30) : text(12);
    rows[17] = raw(16);
    rows[18] = raw(20);
    out.resultRows = rows;

    CardRow& row = out.row;
    row.officeCode = req.officeCode.trimmed().isEmpty() ? fallbackOffice : req.officeCode;
    row.customerNo = QString(req.customerNo).remove('-');
    row.payKind = "CARD";
    row.approvalKind = req.cancel ? "CS" : "SI";
    row.dealKind = req.telephone ? "JH" : "KI";
    row.terminal = req.terminal.trimmed();
    const QString digits = req.cardText.trimmed().section('=', 0, 0);
    row.cardNumber = MaskCardNumber(digits);
    row.validity = req.year + req.month;
    row.cardCompany = rows[10];
    row.acquirer = rows[11].trimmed() + rows[12].trimmed();
    row.amount = total;
    row.vat = vat;
    // Taken as the remainder, so supply and vat always add up to amount, also for negative
    // cancellations.
    row.supply = total - vat;
    row.months = req.months;
    row.approvedAt = rows[6];
    row.approvalNo = rows[7];
    row.inputNumber = MaskCardText(req.cardText);
    const QString joined =
        QStringList{rows[17].trimmed(), rows[18].trimmed(), rows[19].trimmed(), rows[20].trimmed()}.join(' ').trimmed();
    row.message = CutToBytes(joined, 50).trimmed();
    row.consultCode = req.consultCode;
    row.sellerCode = req.sellerCode;
    row.workDate = now.date();
    row.workText = (req.cancel ? "카드 결제 취소(" : "카드 결제(") + Won(total).text() + "원)";
    // The VAN has already granted the payment here. The result of storing goes to out.store while
    // out.code stays 0, so a caller has to look at both.
    out.store = StorePayment(db, row);
    return out;
}

}  // namespace payments
