/*
 * Prints giro slips three to a page and records the same slips in a giro notice. PrepareGiroRun
 * checks the settings, plans the run, and for each slip first adds a record and then draws it with
 * the scan line that record produced, so paper and file carry the same reference. HandNoticeSlips
 * and AddHandNoticeSlips serve a notice filled without printing: the first picks a customer's
 * slips, the second adds them.
 */
#include "documents/giro_slips.h"

#include "core/helpers.h"
#include "core/won.h"
#include "documents/giro_reference.h"
#include "print/print_primitives.h"

namespace {

constexpr int kSlotHeight = 888;
constexpr int kSlipsPerPage = 3;
const QString kOcr = QStringLiteral("OCR-B-1");
const QString kSerif = QStringLiteral("바탕체");

}  // namespace

QString GiroSlipLabel(const Slip& slip) {
    if (slip.lumpSum)
        return QStringLiteral("일시불용");
    // The third of twelve rows reads "12회중 3".
    return QStringLiteral("%1회중 %2").arg(slip.rowCount).arg(slip.instalment);
}

QString GiroLogText(const SlipCustomer& customer, const QDate& deadline) {
    // Tested first: a single row is logged as a lump sum even when noLumpSumSlip is set.
    if (customer.rows.size() == 1)
        return QStringLiteral("지로용지 일시불 출력");
    if (customer.noLumpSumSlip)
        return QStringLiteral("지로용지 출력");
    return QStringLiteral("지로용지 출력(일시불 포함): ") + DateText(deadline) + QStringLiteral("까지");
}

void DrawGiroSlip(PrintCanvas& c, int slot, const Slip& slip, const SlipCustomer& customer,
                  const QString& scanLine, const PrintOffsets& offsets) {
    const int dx = offsets.left;
    // Slot 2 lies 1776 lower than slot 0; every text of the slip shares this shift.
    const int dy = offsets.top + slot * kSlotHeight;
    auto box = [&](int x1, int y1, int x2, int y2, const QString& text, int align, const QString& font,
                   int size) { PrintBoxText(c, x1, y1, x2, y2, text, align, font, size, false, dx, dy); };
    const QString amount = Won(slip.amount).text();
    const QString number = customer.shownNumber();
    const QString label = GiroSlipLabel(slip);
    const QDate& d = slip.date;
    const QString code = GiroInstalmentCode(slip.lumpSum ? 0 : slip.instalment);

    PrintTextAt(c, 675, 288, scanLine, kOcr, Qt::black, 12, 100, false, dx, dy);
    box(130, 245, 500, 310, amount, 2, kOcr, 14);
    box(1525, 120, 1965, 195, amount, 2, kOcr, 14);
    box(150, 355, 530, 439, number, 1, kOcr, 14);
    box(710, 503, 1028, 568, number, 1, kOcr, 14);
    box(150, 413, 530, 477, customer.name, 1, kSerif, 14);
    box(1170, 498, 1510, 562, customer.name, 1, kSerif, 14);
    box(150, 477, 530, 541, customer.product, 1, kSerif, ProductFontSize(customer.product));
    box(710, 562, 1510, 628, customer.product, 1, kSerif, 14);
    box(150, 544, 530, 608, label, 1, kSerif, 14);
    box(710, 627, 1028, 692, label, 1, kSerif, 14);
    box(150, 606, 530, 669, QStringLiteral("%1년 %2월 %3일").arg(d.year()).arg(d.month()).arg(d.day()), 1,
        kSerif, 12);
    box(1185, 627, 1295, 692, QString::number(d.year()), 2, kSerif, 12);
    box(1337, 627, 1387, 692, QString::number(d.month()), 2, kSerif, 12);
    box(1427, 627, 1477, 692, QString::number(d.day()), 2, kSerif, 12);
    // Instalment 3 due in March 2025 of customer 101-0042 gives "250303-101-0042".
    box(1337, 416, 1970, 476, d.toString("yyMM") + code + "-" + customer.prefix() + "-" + customer.sequence(), 1,
        kOcr, 12);
}

bool PrepareGiroRun(DbConnection& db, const SlipRunRequest& request, const GiroSettings& settings,
                    GiroRun* run, QString* message) {
    *run = GiroRun();
    // Checked before any planning; the seven digits required here also keep GiroScanLine from
    // throwing later.
    QString e = ValidateGiroSettings(settings);
    if (!e.isEmpty()) {
        *message = QStringLiteral("지로 설정을 관리자가 먼저 입력해야 합니다. ") + e;
        return false;
    }
    QVector<SlipCustomer> customers;
    QVector<QVector<SlipPage>> plans;
    if (!PlanSlipRun(db, request, kSlipsPerPage, true, &customers, &plans, message))
        return false;
    GiroRun out;
    out.notice.start(request.today, settings);
    RecordingCanvas canvas;
    for (int i = 0; i < customers.size(); ++i) {
        const SlipCustomer& c = customers[i];
        for (const SlipPage& page : plans[i]) {
            canvas.newPage();
            for (int slot = 0; slot < page.size(); ++slot) {
                const Slip& s = page[slot];
                // Must come before drawing, as lastScanLine() belongs to the latest record. A
                // refused slip ends the run: out is dropped with the pages already drawn, and *run
                // stays empty. add() knows a lump sum only by instalment 0.
                if (!out.notice.add({c.prefix(), c.sequence(), c.name, s.instalment, s.date, s.amount}, &e)) {
                    *message = e;
                    return false;
                }
                DrawGiroSlip(canvas, slot, s, c, out.notice.lastScanLine(), request.offsets);
                ++out.slips;
            }
        }
        out.log.push_back({c.office, c.number, request.today, GiroLogText(c, request.lumpSum.deadline)});
    }
    // The trailer needs the final count and total, so it follows the last customer; the notice
    // then takes no more records.
    out.notice.complete();
    out.document = canvas.take();
    out.document.title = QStringLiteral("지로용지");
    *run = std::move(out);
    return true;
}

QVector<GiroNoticeSlip> HandNoticeSlips(const SlipCustomer& c, const QDate& deadline) {
    QVector<GiroNoticeSlip> out;
    const GiroNoticeSlip lump{c.prefix(), c.sequence(), c.name, 0, deadline, c.lumpSumAmount};
    if (c.rows.isEmpty())
        return out;
    // A single row is billed as the lump sum alone, whatever noLumpSumSlip says. With three rows,
    // the first paid, the second partly paid and the third open, the result is the lump sum and
    // the third, or just the third when noLumpSumSlip is set.
    if (c.rows.size() == 1 || !c.noLumpSumSlip)
        out.push_back(lump);
    if (c.rows.size() == 1)
        return out;
    for (const SlipScheduleRow& r : c.rows)
        if (!r.paid && r.paidAmount == 0)
            out.push_back({c.prefix(), c.sequence(), c.name, r.instalment, r.due, r.amount});
    return out;
}

bool AddHandNoticeSlips(GiroNotice& notice, const QVector<GiroNoticeSlip>& slips, QString* message) {
    if (notice.state() != GiroNotice::State::Collecting) {
        // add() refuses on the state before it looks at the slip, so an empty one is enough to
        // fetch the message.
        return notice.add({}, message);
    }
    // All are checked before the first is added, or a bad slip in the middle would leave the
    // earlier ones in the notice.
    for (const GiroNoticeSlip& s : slips) {
        *message = ValidateGiroSlip(s);
        if (!message->isEmpty())
            return false;
    }
    for (const GiroNoticeSlip& s : slips)
        if (!notice.add(s, message))
            return false;
    return true;
}
