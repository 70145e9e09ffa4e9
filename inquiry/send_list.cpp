/*
 * Builds the send list from the result's texts, read through a callback by row and column name.
 * Rows whose mailings are held are skipped before anything is numbered, and the helpers bring
 * amounts and customer numbers into their printed form.
 */
#include "inquiry/send_list.h"

#include "core/helpers.h"

namespace {
QString amount10(const QString& text) { return Won::ParseOrZero(text).padded(10); }
QString dashed(const QString& number) {
    const QString n = number.trimmed();
    return n.size() > 3 ? n.left(3) + "-" + n.mid(3, 4) : n;
}
}  // namespace

const QStringList& SendListCaptions() {
    static const QStringList captions = {"No", "고객번호", "성  명", "총금액", "개월", "월정액", "", "", "수금일", "휴대폰"};
    return captions;
}

// "01" holds mailings, while "10", "1" and an empty text do not.
bool MailingsHeld(const QString& holdFlags) { return holdFlags.size() >= 2 && holdFlags.at(1) == '1'; }

QVector<SendListRow> BuildSendList(int rows, const std::function<QString(int, const QString&)>& text) {
    QVector<SendListRow> list;
    for (int r = 0; r < rows; ++r) {
        if (MailingsHeld(text(r, "보류")))
            continue;
        SendListRow row;
        // Numbered by the rows kept, so a skipped row leaves no gap.
        row.no = int(list.size()) + 1;
        row.number = dashed(text(r, "고객번호"));
        row.name = text(r, "고객성명");
        row.total = amount10(text(r, "총금액"));
        row.months = text(r, "개월").trimmed();
        row.monthly = amount10(text(r, "월정액"));
        row.office = text(r, "사업장코드").trimmed();
        row.collectDay = text(r, "수금일").trimmed();
        row.mobile = text(r, "휴대폰").trimmed();
        list << row;
    }
    return list;
}
