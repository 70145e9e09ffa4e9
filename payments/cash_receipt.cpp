/*
 * Turns one cash receipt request into a VAN call and, if it is issued, into a stored card row.
 * Amounts and identity are first brought to the form the VAN takes; the reply then supplies the
 * message and part of the row. StorePayment comes last, so a refused request writes nothing, while
 * an issued one stays issued even when storing fails: a caller has to look at both the code and
 * the store result.
 */
#include "payments/cash_receipt.h"

#include "core/helpers.h"
#include "core/won.h"
#include "payments/payment_rules.h"
#include "payments/payment_settings.h"
#include "payments/pos_util.h"
#include "payments/van_library.h"

namespace payments {

QString CashIdentityText(const QString& identity, bool cancel) {
    QString t = identity.trimmed();
    // A cancel sends the text as typed apart from trimming: "01012345678" goes out unchanged
    // there, but as "01012345678=" in an approval.
    if (!cancel && !t.endsWith('='))
        t += '=';
    return t;
}

QString ReasonText(int reason) {
    switch (reason) {
    case 2: return QStringLiteral("오류발급 ");
    case 3: return QStringLiteral("기타 ");
    default: return QStringLiteral("거래취소 ");
    }
}

CashReceiptOutcome RunCashReceipt(VanLibrary& van, DbConnection& db, const CashReceiptRequest& req,
                                  const QDateTime& now) {
    const PaymentSettings s = PaymentSettings::Read();
    CashReceiptOutcome out;
    // A cancellation carries negative amounts however it was chosen.
    const qint64 magnitude = req.amount < 0 ? -req.amount : req.amount;
    // Capped at the amount so the taxed part cannot fall below zero; 11,000 with 5,500 tax-free
    // leaves 5,500 taxed and a VAT of 500.
    const qint64 taxFree = qMin(req.taxFree < 0 ? -req.taxFree : req.taxFree, magnitude);
    const qint64 sign = req.cancel ? -1 : 1;
    const qint64 amount = sign * magnitude;
    // Worked out on the positive amount and signed afterwards, so a cancel mirrors its approval:
    // 11,000 splits into 1,000 and 10,000, its cancel into -1,000 and -10,000.
    const qint64 vat = sign * VatOf(magnitude, taxFree);
    const qint64 supply = amount - vat;

    const QString identity = CashIdentityText(req.identity, req.cancel);
    const QByteArray kind = IdentityKind(identity).toLatin1();
    const QByteArray receiptKind = req.business ? "01" : "00";
    const QByteArray term = ToCodePage(PadRightSpace(req.terminal.trimmed(), 8));
    VanReply r;
    if (!req.cancel) {
        r = van.call(VanFunction::CashReceiptAuth,
                     {term, "000001", s.developerField(), s.merchantField(), ToCodePage(identity), kind, receiptKind,
                      AmountText(amount).toLatin1(), "0", AmountText(vat).toLatin1()});
    } else {
        r = van.call(VanFunction::CashReceiptCancelEx,
                     {term, "000001", s.developerField(), s.merchantField(), "0", ToCodePage(identity), kind,
                      receiptKind, AmountText(amount).toLatin1(), "0", AmountText(vat).toLatin1(),
                      ToCodePage(req.approvalNo.trimmed()), req.approvalDate.toString("yyMMdd").toLatin1(),
                      QByteArray::number(req.reason)});
    }
    out.code = r.code;
    out.amountText = Won(amount).text();
    if (r.code != 0) {
        out.message = QStringList{req.cancel ? "<<현금영수증 취소 오류>>" : "<<현금영수증 승인 오류>>",
                                  "----------------------------", "오류코드 : " + QString::number(r.code),
                                  VanErrorText(r.code)}
                          .join("\r\n");
        return out;
    }
    out.message = QStringList{"응답코드=[" + r.text(1) + "]", "전표출력 Flag=[" + r.text(0) + "]",
                              "승인번호=[" + r.text(2) + "]", "승인일자=[" + r.text(3) + "]",
                              "사업자번호=[" + r.text(4) + "]", "응답메시지=[" + r.text(5) + "]",
                              "알림메시지=[" + r.text(6) + "]"}
                      .join("\r\n");

    CardRow& row = out.row;
    row.officeCode = req.officeCode;
    row.customerNo = req.customerNo;
    row.payKind = "CASH";
    row.approvalKind = req.cancel ? "CS" : "SI";
    row.dealKind = req.business ? "JC" : "GI";
    row.terminal = req.terminal.trimmed();
    // Masked from the request, not from the sent text, whose added "=" would take one of the last
    // four places; "01012345678" is stored as "010****5678".
    row.cardNumber = MaskIdentity(req.identity);
    row.validity = "00";
    row.amount = amount;
    row.supply = supply;
    row.vat = vat;
    row.months = 0;
    // "240105" at 14:30:05 becomes "202401051430050".
    row.approvedAt = ApprovalDateTime(r.text(3), now);
    row.approvalNo = r.text(2);
    // MaskIdentity turns an empty text into "****", so a blank input is kept empty here.
    row.inputNumber = req.rawInput.trimmed().isEmpty() ? QString() : MaskIdentity(req.rawInput);
    const QString joined = (ReasonText(req.reason) + r.text(5) + " " + r.text(6)).trimmed();
    // Fifty bytes hold 25 Hangul syllables; the cut can end on a blank, hence the second trim.
    row.message = CutToBytes(joined, 50).trimmed();
    row.consultCode = req.consultCode;
    row.sellerCode = req.sellerCode;
    row.workDate = now.date();
    row.workText = (req.cancel ? "현금영수증발급취소(" : "현금영수증발급(") + out.amountText + "원)";
    out.store = StorePayment(db, row);
    return out;
}

}  // namespace payments
