/*
 * Holds the frame's commands, their grade rules and the report pages as fixed tables linked by
 * command name alone. Each table is built at its first use and then stays unchanged, so the
 * references and pointers handed out remain valid while the program runs. Nothing compares the
 * names across tables: a misspelled name in a rule leaves the intended command open to every
 * grade, and one in a route makes the lookup return null.
 */
#include "shell/frame_commands.h"

#include <QHash>
#include <QSet>
#include <QStringList>

const QVector<FrameCommand>& FrameActions() {
    // Picture numbers do not follow the row order and may repeat: the OCR, CMS and card imports
    // share 2.
    static const QVector<FrameCommand> actions = {
        {"ActNew", "Custom", "신규등록/수정/수금입력", 0, {}},
        {"ActView", "Custom", "고객조회", 1, {}},
        {"ActSerialOCR", "Custom", "OCR수납명세서 파일로 N자료 수금처리", 2, "OCR파일로 N자료 수금처리"},
        {"ActSerialNCMS", "Custom", "CMS파일로 N자료 수금처리", 5, {}},
        {"ActSerialCMS", "Custom", "CMS파일로 수금처리", 2, {}},
        {"ActSerialHTH", "Custom", "택배파일로 고객등록", 3, {}},
        {"ActOutputCMS", "Custom", "자료에서 CMS신규등록자 추출", 28, {}},
        {"ActSaveNabbu", "Custom", "파일에서 납부자번호 등록", 29, {}},
        {"ActNoneIncom", "Custom", "입금미상", 30, {}},
        {"ActSMS", "Custom", "문자메시지 발송 파일 추출", 33, {}},
        {"ActSerialCard", "Custom", "카드매입파일로 수금처리", 2, {}},
        {"ActPerson", "Report", "개인별 판매현황", 6, {}},
        {"ActRegion", "Report", "지역별 판매현황", 7, {}},
        {"ActBanpum", "Report", "반품 현황", 8, "반입 현황"},
        {"ActBanBan", "Report", "반반입 현황", 9, {}},
        {"ActZan", "Report", "잔액 현황", 10, {}},
        {"ActHalin", "Report", "할인 현황", 11, {}},
        {"ActIncom", "Report", "입금 현황", 12, {}},
        {"ActMisu", "Report", "미수/연체 현황", 13, {}},
        {"ActCall", "Report", "고객통화내역", 15, {}},
        {"ActHap", "Report", "종합업무일지", 14, {}},
        {"ActProduct", "Etc", "품명 관리", 16, {}},
        {"ActAgent", "Etc", "담당 관리", 18, {}},
        {"ActContact", "Etc", "섭외자 관리", 17, {}},
        {"ActConsult", "Etc", "상담자 관리", 22, {}},
        {"ActIncomL", "Etc", "수금 구분", 31, {}},
        {"ActProxy", "Etc", "대리인 관리", 21, {}},
        {"ActZasa", "Etc", "자사 관리", 24, {}},
        {"ActOffice", "Etc", "사업장 관리", 23, {}},
        {"ActZipcode", "Etc", "우편번호 관리", 26, {}},
        {"ActCourt", "Etc", "법원등록 관리", 25, {}},
        {"ActReg", "Etc", "권한 설정", 20, {}},
        {"ActPrinter", "Etc", "프린터 설정", 27, {}},
        {"ActExit", "Etc", "종료", 32, {}},
    };
    return actions;
}

const QVector<FrameCommand>& FrameMenuItems() {
    static const QVector<FrameCommand> items = {
        {"mnuShare", {}, "배당폴더 위치 설정", -1, {}},
        {"N23", {}, "신용카드 및 현금영수증 내역", -1, {}},
        {"N7", {}, "고객통화내역", -1, {}},
        {"mnuFee", {}, "수수료현황", -1, {}},
        {"mnuWJ", {}, "고객원장", -1, {}},
        {"mnuGabulList", {}, "가불현황", -1, {}},
        {"mnuClearBI", {}, "반입 정리", -1, {}},
        {"N10", {}, "종료", -1, {}},
        {"N62", {}, "-", -1, {}},
        {"N67", {}, "-", -1, {}},
    };
    return items;
}

const FrameCommand* FindFrameCommand(const QString& name) {
    // Actions are searched before menu items, so an action would win if both lists held the same
    // name. The loop goes over addresses to avoid copying the lists, and the result points into
    // them.
    for (const auto* list : {&FrameActions(), &FrameMenuItems()})
        for (const FrameCommand& c : *list)
            if (c.name == name)
                return &c;
    return nullptr;
}

namespace {

// The grades are a set, not a limit, because the allowed ones need not be contiguous: ActProduct
// admits 1, 2, 4, 5 and 6 but not 3.
struct Rule {
    GradeRule kind;
    QSet<int> grades;
};

const QHash<QString, Rule>& rules() {
    static const QHash<QString, Rule> table = [] {
        QHash<QString, Rule> t;
        // Gives each listed name the same rule. Since insert replaces the value, a name listed
        // again in a later call would lose its earlier rule; a command can be hidden or greyed,
        // not both.
        auto add = [&](const QStringList& names, GradeRule kind, const QSet<int>& grades) {
            for (const QString& n : names)
                t.insert(n, {kind, grades});
        };
        add({"ActReg"}, GradeRule::Visible, {1});
        add({"ActSerialOCR", "ActSerialNCMS", "ActSerialCMS", "ActSerialCard"}, GradeRule::Enabled, {1, 2});
        add({"ActZan", "ActIncom", "ActHap", "mnuFee", "mnuGabulList"}, GradeRule::Visible, {1, 2});
        add({"ActPerson", "ActRegion"}, GradeRule::Visible, {1, 2, 3});
        add({"ActOutputCMS", "ActSaveNabbu"}, GradeRule::Enabled, {1, 2, 3});
        add({"ActConsult", "ActContact", "ActIncomL", "ActProxy", "ActZasa", "ActOffice", "ActZipcode",
             "ActCourt"},
            GradeRule::Enabled, {1, 2, 3});
        add({"N62", "N67"}, GradeRule::Visible, {1, 2, 3});
        add({"ActSerialHTH"}, GradeRule::Enabled, {1, 2, 3, 4});
        add({"ActProduct", "ActAgent"}, GradeRule::Enabled, {1, 2, 4, 5, 6});
        return t;
    }();
    return table;
}

}  // namespace

// A name without a rule, even one that belongs to no command, counts as Open.
GradeRule GradeRuleOf(const QString& name) {
    auto it = rules().constFind(name);
    return it == rules().constEnd() ? GradeRule::Open : it->kind;
}

// Grade 3 gets false for ActProduct, while ActBanpum, which has no rule, gives true for any
// number, even 0.
bool GradeAllows(const QString& name, int grade) {
    auto it = rules().constFind(name);
    if (it == rules().constEnd())
        return true;
    return it->grades.contains(grade);
}

QStringList GradeRuledCommands() {
    // QHash keeps its keys in no defined order; sorting makes the list the same on every run.
    QStringList names = rules().keys();
    names.sort();
    return names;
}

// Two commands may lead to one page: ActCall and N7 both open tsCall at dtFCall.
const QVector<ReportRoute>& ReportRoutes() {
    static const QVector<ReportRoute> routes = {
        {"ActPerson", "tsAgent", "dtAgentFDate", false},
        {"ActRegion", "tsZone", "dtFZone", true},
        {"ActBanpum", "tsBanpum", "dtFBanpum", false},
        {"ActBanBan", "tsBanBan", "dtFBanBan", false},
        {"ActZan", "tsZan", "dtFZan", false},
        {"ActHalin", "tsHalin", "dtFHalin", false},
        {"ActIncom", "tsIncom", "dtFIncom", false},
        {"ActMisu", "tsMisu", "seF", false},
        {"ActCall", "tsCall", "dtFCall", false},
        {"N7", "tsCall", "dtFCall", false},
        {"ActHap", "tsHap", "dtFHap", false},
        {"mnuFee", "tsFee", "dtFeeFrom", false},
        {"mnuWJ", "tsWJ", "dtWJFDate", false},
        {"mnuGabulList", "tsAPay", "dtFromAPay", false},
    };
    return routes;
}

// Null for a command that opens no report page, such as ActNew, so the result must be tested
// before use.
const ReportRoute* FindReportRoute(const QString& command) {
    for (const ReportRoute& r : ReportRoutes())
        if (r.command == command)
            return &r;
    return nullptr;
}
