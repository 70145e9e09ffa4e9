/*
 * Plans a run of deposit slips and draws them on a recording canvas, two to a page.
 * PrepareDepositRun takes customers and page plans from PlanSlipRun, has DrawDepositSlip place
 * each slip in its slot, and gathers the document, the slip count and one log row per customer.
 * The result is handed over only when the whole run succeeds.
 */
#include "documents/deposit_slips.h"

#include "core/helpers.h"
#include "print/print_primitives.h"

namespace {

constexpr int kSlotHeight = 1332;
constexpr int kSlipsPerPage = 2;
const QString kOcr = QStringLiteral("OCR-B 10 BT");
const QString kSerif = QStringLiteral("바탕체");

}  // namespace

int DepositDigitX(int n, int i) {
    // 1035 − (n − i) × 52.5 = (2070 − (n − i) × 105) / 2, halves to even
    const int twice = 2070 - (n - i) * 105;
    int x = twice / 2;
    if (twice % 2 != 0 && x % 2 != 0)
        ++x;
    return x;
}

QString DepositTelephone(const SlipCustomer& c) {
    static const int orders[3][3] = {{0, 2, 1}, {1, 2, 0}, {2, 0, 1}};
    const QChar mark = c.mailTo.size() >= 3 ? c.mailTo[2] : QChar();
    // A missing third mark is a null character and falls out here too; past this test digitValue()
    // − 1 is a valid row, 0 to 2.
    if (mark < '1' || mark > '3')
        return QString();
    for (int k : orders[mark.digitValue() - 1]) {
        const QString t = c.areaCode[k].trimmed() + ")" + c.phone[k].trimmed();
        // A lone bracket means both parts are blank, so the next address is tried; an area code or
        // number alone is enough.
        if (t != ")")
            return t;
    }
    return QString();
}

QString DepositLogText(const SlipCustomer& customer, const QDate& deadline) {
    if (customer.noLumpSumSlip)
        return QStringLiteral("입금용지 출력");
    return QStringLiteral("입금용지 출력(일시불 포함): ") + DateText(deadline) + QStringLiteral("까지");
}

void DrawDepositSlip(PrintCanvas& c, int slot, const Slip& slip, const SlipCustomer& customer,
                     const OwnAccount& account, const PrintOffsets& offsets) {
    const int dx = offsets.left;
    const int dy = offsets.top + slot * kSlotHeight;
    auto text = [&](int x, int y, const QString& t, const QString& font, int size) {
        PrintTextAt(c, x, y, t, font, Qt::black, size, 100, false, dx, dy);
    };
    text(482, 517, account.account, kOcr, 17);
    const QString digits = QString::number(slip.amount);
    for (int i = 1; i <= digits.size(); ++i)
        text(DepositDigitX(int(digits.size()), i), 600, digits.mid(i - 1, 1), kOcr, 17);
    text(560, 720, account.company, kSerif, 16);
    text(1450, 520, customer.shownNumber(), kOcr, 14);
    text(1720, 515, customer.name, kSerif, 14);
    text(1334, 688, DepositTelephone(customer), kOcr, 14);
    text(1440, 770, customer.shownNumber(), kOcr, 14);
    if (slip.lumpSum) {
        text(1500, 852, QStringLiteral("일시불용"), kSerif, 14);
    } else {
        text(1520, 858, QString::number(slip.rowCount), kOcr, 14);
        text(1752, 858, QString::number(slip.instalment), kOcr, 14);
    }
    text(1440, 937, customer.product, kSerif, ProductFontSize(customer.product));
    const QDate& d = slip.date;
    text(1475, 1029, QString::number(d.year()), kOcr, 12);
    // A one-digit month or day starts further right than two digits would.
    text(d.month() < 10 ? 1685 : 1650, 1029, QString::number(d.month()), kOcr, 12);
    text(d.day() < 10 ? 1815 : 1765, 1029, QString::number(d.day()), kOcr, 12);
}

bool PrepareDepositRun(DbConnection& db, const SlipRunRequest& request, const OwnAccount& account,
                       DepositRun* run, QString* message) {
    *run = DepositRun();
    if (account.company.trimmed().isEmpty() && account.account.trimmed().isEmpty()) {
        *message = QStringLiteral("자사 설정에서 입금받을 회사를 고르십시오.");
        return false;
    }
    QVector<SlipCustomer> customers;
    QVector<QVector<SlipPage>> plans;
    if (!PlanSlipRun(db, request, kSlipsPerPage, false, &customers, &plans, message))
        return false;
    DepositRun out;
    RecordingCanvas canvas;
    for (int i = 0; i < customers.size(); ++i) {
        // plans[i] holds the pages of customers[i], so a customer's slips begin on a new page.
        for (const SlipPage& page : plans[i]) {
            canvas.newPage();
            for (int slot = 0; slot < page.size(); ++slot) {
                DrawDepositSlip(canvas, slot, page[slot], customers[i], account, request.offsets);
                ++out.slips;
            }
        }
        out.log.push_back({customers[i].office, customers[i].number, request.today,
                           DepositLogText(customers[i], request.lumpSum.deadline)});
    }
    out.document = canvas.take();
    // Set after take(), whose document replaces the whole member.
    out.document.title = QStringLiteral("입금용지");
    *run = std::move(out);
    return true;
}
