/*
 * Builds a whole run of notices in memory before anything is printed. PrepareNoticeRun takes the
 * requested customers in order, drops those to be passed over, and has AddCustomer record each
 * one's pages on a single shared canvas, either as a merged letter or as a drawn page. The result
 * reaches the caller only when every customer went through. NoticesWithoutAddress repeats the same
 * skip and hold tests to tell beforehand who lacks an address, so a change to one set of tests
 * must be made in the other. The page margins used for merged letters are kept as one text entry
 * per kind.
 */
#include "documents/notice_print.h"

#include "core/app_paths.h"
#include "documents/notice_drawing.h"
#include "print/print_rich_text.h"

#include <QFileInfo>
#include <algorithm>
#include <QTextDocument>

// The order of the four numbers is the order in which ReadMargins assigns them; change both
// together or saved entries are read into the wrong edges.
QString NoticeMargins::text() const { return QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(right).arg(bottom); }

QRect NoticeMargins::pageRect() const { return PixelMarginsToTenths(left, top, right, bottom, 600); }

namespace {

// True means that an entry exists, not that all of it was usable: a part that is empty or no
// number leaves its field as it was. "500,,abc,6000" sets left to 500 and bottom to 6000 and keeps
// top 420 and right 4480.
bool ReadMargins(const QString& key, NoticeMargins* m) {
    const QString value = ReadIniValue("user", "Print", key);
    if (value == "Null" || value.trimmed().isEmpty())
        return false;
    const QStringList parts = value.split(',');
    int* fields[] = {&m->left, &m->top, &m->right, &m->bottom};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = qRound(parts[i].trimmed().toDouble(&ok));
        if (ok && !parts[i].trimmed().isEmpty())
            *fields[i] = v;
    }
    return true;
}

}  // namespace

NoticeMargins LoadNoticeMargins(int kind) {
    NoticeMargins m;
    // A false return has not touched m, so the "0" entry is laid over the plain defaults. A kind
    // with an entry of its own, even an incomplete one, takes nothing from "0".
    if (kind < 0 || kind >= kNoticeKinds || !ReadMargins(QString::number(kind), &m))
        ReadMargins("0", &m);
    return m;
}

bool SaveNoticeMargins(int kind, const NoticeMargins& margins) {
    if (!QFileInfo::exists(ResolveIniFile("user")))
        return false;
    // A kind out of range shares key "0" with kind 0, which is also where LoadNoticeMargins falls
    // back.
    const int key = kind >= 0 && kind < kNoticeKinds ? kind : 0;
    return WriteIniValue("user", "Print", QString::number(key), margins.text());
}

namespace {

bool HasTemplate(int kind) { return !NoticeTemplateFile(kind).isEmpty(); }

// One customer's pages (all copies) onto the canvas; the log row when the
// letter is merged.
bool AddCustomer(const NoticeRunRequest& r, const NoticeInput& input, bool edited, RecordingCanvas& canvas,
                 NoticeRun* run, QString* message) {
    // Template mode alone is not enough: a kind without a template file is still drawn by
    // DrawNotice.
    const bool merged = r.templateMode && HasTemplate(r.kind);
    NoticeValues values = r.editedValues;
    if (merged) {
        QTextDocument composed;
        const QTextDocument* doc = r.edited;
        // The letter from the screen goes with r.editedValues, already in values. Otherwise the
        // letter is composed here; doc then points at the local document, which has to live until
        // the copies are printed.
        if (!edited || !doc) {
            if (!ComposeTemplate(NoticeTemplatePath(r.kind), input, &composed, &values, message))
                return false;
            doc = &composed;
        }
        // The copies of one customer stay together. A count of 0 still prints one and 500 prints
        // 100.
        for (int i = 0; i < qBound(1, r.copies, 100); ++i)
            PrintRichText(canvas, *doc, r.margins.pageRect());
    } else {
        for (int i = 0; i < qBound(1, r.copies, 100); ++i) {
            canvas.newPage();
            if (!DrawNotice(canvas, input, r.offsets, message))
                return false;
        }
        values.due = LongDate(r.due);
    }
    // The test is the mode and not merged, so a drawn page in template mode is logged too; that is
    // why the branch above fills in values.due.
    if (r.templateMode)
        run->log.push_back({input.customer.office.isEmpty() ? QStringLiteral("0002") : input.customer.office,
                            input.customer.number, r.today, NoticeLogText(r.kind, values)});
    // Counts customers, not pages or copies.
    ++run->notices;
    return true;
}

}  // namespace

// The run is built in a local object and moved out at the end, so an early return or an exception
// leaves the caller with the empty run assigned first. If every customer is passed over, the
// result is true with zero notices.
bool PrepareNoticeRun(DbConnection& db, const NoticeRunRequest& r, NoticeRun* run, QString* message) {
    *run = NoticeRun();
    message->clear();
    RecordingCanvas canvas;
    NoticeRun out;
    for (const QString& number : r.customers) {
        // A number of nothing but hyphens and blanks stops the run instead of being passed over.
        if (QString(number).remove('-').trimmed().isEmpty()) {
            *message = QStringLiteral("출력할 고객이 없습니다.");
            return false;
        }
        auto customer = LoadNoticeCustomer(db, number);
        if (!customer) {
            *message = QStringLiteral("고객을 찾을 수 없습니다: ") + number;
            return false;
        }
        // Compared with the number from the loaded record, because the requested one may contain a
        // hyphen.
        if (r.skip.contains(customer->number))
            continue;
        const bool held = customer->holdMailings && (r.templateMode || r.kind == kNoticeWelcome);
        if (held) {
            // A held customer who was asked for singly is an error to report; in a list he is
            // passed over silently.
            if (r.shownCustomerOnly) {
                *message = QStringLiteral("신규발송 보류 고객입니다: ") + customer->shownNumber() + " " +
                           customer->name.trimmed();
                return false;
            }
            continue;
        }
        NoticeInput input;
        input.kind = r.kind;
        input.customer = *customer;
        input.company = r.company;
        input.due = r.due;
        input.today = r.today;
        input.visitor = r.visitor;
        input.overdue = r.shownCustomerOnly ? r.overdue : ComputeOverdue(r.kind, *customer);
        if (!AddCustomer(r, input, r.shownCustomerOnly, canvas, &out, message))
            return false;
    }
    out.document = canvas.take();
    out.document.title = NoticeCaption(r.kind);
    *run = std::move(out);
    return true;
}

bool NoticeNeedsAddress(int kind) {
    return kind >= 0 && kind < kNoticeKinds && kind != kNoticeRegister;
}

QVector<AddresslessCustomer> NoticesWithoutAddress(DbConnection& db, const NoticeRunRequest& r) {
    QVector<AddresslessCustomer> out;
    if (!NoticeNeedsAddress(r.kind))
        return out;
    for (const QString& number : r.customers) {
        // A customer who cannot be loaded is left out here; PrepareNoticeRun is the one to report
        // him.
        const auto customer = LoadNoticeCustomer(db, number);
        if (!customer || r.skip.contains(customer->number))
            continue;
        if (customer->holdMailings && (r.templateMode || r.kind == kNoticeWelcome))
            continue;
        if (!customer->mailingAddress().trimmed().isEmpty())
            continue;
        // A customer requested twice is named and counted once.
        const bool listed = std::any_of(out.cbegin(), out.cend(),
                                        [&](const AddresslessCustomer& a) { return a.number == customer->number; });
        if (!listed)
            out.push_back({customer->number, customer->shownNumber() + " " + customer->name.trimmed()});
    }
    return out;
}

QString AddresslessWarning(const QVector<AddresslessCustomer>& missing, bool oneCustomer) {
    if (missing.isEmpty())
        return {};
    if (oneCustomer)
        return QStringLiteral("%1 고객의 우송지 주소가 비어 있습니다.\n주소 없이 인쇄하시겠습니까?").arg(missing.first().shown);
    QStringList names;
    for (const AddresslessCustomer& a : missing)
        names << QStringLiteral("  ") + a.shown;
    const int shownAtMost = 20;
    // With 23 customers, 20 are named and the last line stands for the other 3, while the count in
    // the heading stays 23.
    if (names.size() > shownAtMost) {
        const qsizetype more = names.size() - shownAtMost;
        names = names.mid(0, shownAtMost);
        names << QStringLiteral("  외 %1명").arg(more);
    }
    // The names are filled in last, so a percent sign in a name is not taken for a placeholder.
    return QStringLiteral("우송지 주소가 비어 있는 고객이 %1명 있습니다.\n%2\n\n"
                          "예: 주소 없이 함께 인쇄합니다.\n아니오: 이 고객들을 빼고 인쇄합니다.\n취소: 인쇄하지 않습니다.")
        .arg(missing.size())
        .arg(names.join("\n"));
}
