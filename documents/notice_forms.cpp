// The resident-register application and the envelopes.
#include "documents/notice_drawing.h"

using namespace notice_draw;

namespace {

const QString kDotum = QStringLiteral("돋움");
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);

// One label, always drawn in black kDotum. The text stays a plain char pointer so that tables can
// be written as brace lists; Texts decodes it as UTF-8.
struct FormText {
    int x, y, size, width;
    bool bold;
    const char* text;
};

void Texts(const Pen& p, std::initializer_list<FormText> texts) {
    for (const FormText& t : texts)
        p.text(t.x, t.y, QString::fromUtf8(t.text), kDotum, t.size, t.bold, Qt::black, t.width);
}

struct Rule {
    int x1, y1, x2, y2, pixels;
    bool black;
};

void Rules(const Pen& p, std::initializer_list<Rule> rules) {
    for (const Rule& r : rules)
        p.line(r.x1, r.y1, r.x2, r.y2, r.pixels, r.black ? QColor(Qt::black) : kGrey);
}

// Trims the name, cuts it at the first "(" and puts a blank after each character, the last one
// too: "가나다(라)" becomes "가 나 다 ". An empty name gives an empty string. BeforeParenthesis returns
// its own QString, which the loop keeps alive after the trimmed temporary is gone.
QString SubjectName(const QString& name) {
    QString out;
    for (QChar ch : BeforeParenthesis(name.trimmed()))
        out += QString(ch) + ' ';
    return out;
}

// Takes what stands before the first "[" of a contact item, so "가나다[라]" gives "가나다". Unlike
// BeforeParenthesis, an item without the bracket gives an empty string, not the whole text. A
// blank just before the bracket stays.
QString VisitorName(const QString& item) {
    const qsizetype at = item.indexOf('[');
    return at < 0 ? QString() : item.left(at);
}

void Applicants(const Pen& p, const NoticeInput& in, const OwnCompany& k) {
    // The silver band goes first because the text at y 405 and the grey rules at 390 and 447 are
    // laid over it. It is handed straight to the canvas, so p.o has to be added here, while the
    // p.text and p.line calls take plain coordinates. QRect counts both corner points as inside,
    // which makes the band 1751 wide and 58 high.
    p.c.draw([&] {
        DrawnItem band;
        band.kind = DrawnItem::Kind::FilledBox;
        band.rect = QRect(QPoint(135 + p.o.left, 390 + p.o.top), QPoint(1885 + p.o.left, 447 + p.o.top));
        band.colour = kSilver;
        return band;
    }());
    p.text(150, 175, QStringLiteral("[별지 제7호서식] <개정 2010.6.15>"), QStringLiteral("바탕"), 10);
    p.text(425, 265, QStringLiteral("주민등록표 열람 또는 등ㆍ초본 교부 신청서"), QStringLiteral("견고딕"), 16);
    Texts(p, {{165, 405, 9, 100, false, "※ 뒤쪽의 유의사항을 읽고 작성하여 주시기 바라며,  [ ]에는 해당되는 곳에 √표를 합니다."},
              {192, 595, 10, 100, false, "신청인"}, {200, 650, 10, 100, false, "(개인)"},
              {365, 478, 9, 100, false, "성명"}, {1420, 478, 9, 90, false, "주민등록번호"},
              {365, 563, 9, 100, false, "주소"}, {365, 648, 9, 100, false, "대상자와의 관계"},
              {1420, 648, 9, 90, false, "전화번호"},
              {365, 733, 9, 95, false, "수수료 면제대상    [ ] 국민기초생활수급자   [ ] 국가보훈대상자   [ ] 그 밖의 대상자(                 )"},
              {192, 955, 10, 100, false, "신청인"}, {200, 1010, 10, 100, false, "(법인)"},
              {1420, 838, 9, 90, false, "사업자등록번호"}, {365, 923, 9, 100, false, "대표자"},
              {1420, 923, 9, 90, false, "대표전화번호"}});
    p.text(1215, 515, QStringLiteral("(서명 또는 인)"), kDotum, 8, false, kGrey);
    p.text(1215, 960, QStringLiteral("(서명 또는 인)"), kDotum, 8, false, kGrey);
    p.text(365, 838, QStringLiteral("기관명 ") + k.name, kDotum, 9);
    p.text(1420, 873, k.bizNumber, kDotum, 9, false, Qt::black, 90);
    p.text(1105, 958, k.representative, kDotum, 9);
    p.text(365, 1008, QStringLiteral("소재지 ") + k.address, kDotum, 9);
    p.text(1420, 958, k.telephone(), kDotum, 9, false, Qt::black, 90);
    const VisitorSettings& v = in.visitor;
    // The parentheses are fixed wording, so empty visitor settings, or a contact item without "[",
    // leave blank slots in the row instead of removing it.
    p.text(365, 1088,
           QStringLiteral("방문자 성명 ( ") + VisitorName(v.contactItem.trimmed()) + QStringLiteral(" ) 주민등록번호( ") +
               v.residentNumber.trimmed() + QStringLiteral(" )  직위 ( ") + v.position.trimmed() + " )  " +
               QStringLiteral("전화번호( ") + v.phone.trimmed() + " )",
           kDotum, 9, false, Qt::black, 95);
    // The column rule at x 1410 is drawn in pieces (465 to 550, 635 to 720, 825 to 995) because
    // the address, fee, location and visitor rows run across the full width.
    Rules(p, {{135, 390, 1885, 390, 1, false},  {135, 447, 1885, 447, 1, false},  {135, 465, 1885, 465, 3, true},
              {135, 805, 1885, 805, 3, true},   {350, 550, 1885, 550, 1, false},  {350, 635, 1885, 635, 1, false},
              {350, 720, 1885, 720, 1, false},  {350, 466, 350, 805, 2, false},   {1410, 465, 1410, 550, 1, false},
              {1410, 635, 1410, 720, 1, false}, {135, 825, 1885, 825, 3, true},   {135, 1150, 1885, 1150, 3, true},
              {350, 910, 1885, 910, 1, false},  {350, 995, 1885, 995, 1, false},  {350, 1075, 1885, 1075, 1, false},
              {350, 826, 350, 1150, 2, false},  {1410, 825, 1410, 995, 1, false}});
}

// Only the subject's name, resident number and address depend on the customer; the ticks and the
// copy count are fixed wording.
void Request(const Pen& p, const NoticeInput& in) {
    const NoticeCustomer& c = in.customer;
    Texts(p, {{175, 1200, 10, 90, false, "열람 또는"}, {180, 1240, 10, 90, false, "등ㆍ초본"},
              {165, 1280, 10, 90, false, "교부대상자"}, {1420, 1290, 9, 100, false, "(행정기관명 :                    )"},
              {175, 1805, 10, 100, false, "신청내용"}, {405, 1352, 9, 100, false, "열  람"},
              {580, 1352, 8, 100, false, "[ ] 등본사항"}, {960, 1353, 8, 100, false, "[ ] 초본사항"},
              {388, 1422, 9, 90, false, "※ 아래의 등ㆍ초본 사항 중 필요한 항목을 잘 모를 경우에는 통수만 적습니다."},
              {388, 1700, 9, 90, false, "등본 교부"}, {400, 1745, 9, 100, false, "[   ]통"}});
    p.text(365, 1183, QStringLiteral("성명 ") + SubjectName(c.name), kDotum, 9, false, Qt::black, 90);
    p.text(1420, 1183, QStringLiteral("주민등록번호 ") + c.residentNumber(), kDotum, 9, false, Qt::black, 90);
    p.text(365, 1265, QStringLiteral("주소 ") + c.mailingAddress(), kDotum, 9, false, Qt::black, 90);
    static const char* items[] = {"1. 과거의 주소변동 사항", "2. 세대구성사유", "3. 세대원의 세대주와의 관계",
                                  "4. 세대원의 전입일 / 변동일, 변동사유", "5. 교부 대상자외 다른 세대원의 이름",
                                  "6. 교부 대상자외 다른 세대원의 주민등록번호 뒷자리", "7. 동거인", "8. 외국인 배우자"};
    // The rows are 67 apart and a rule 59 below its y closes each. Row 7 lies at 1478 + 469 =
    // 1947, and 1947 + 59 = 2006 is exactly where Rules puts the thicker black line, so the loop
    // draws no grey one there. The bound must follow the length of items.
    for (int r = 0; r < 8; ++r) {
        const int y = 1478 + 67 * r;
        p.text(567, y, QString::fromUtf8(items[r]), kDotum, 8);
        // Row 0 offers three choices and needs more room, so its boxes begin at 1305 instead of
        // 1610.
        p.text(r == 0 ? 1305 : 1610, y + 24,
               r == 0 ? QStringLiteral("[ ] 전체 포함  [ ] 최근 5년 포함  [ ] 미포함") : QStringLiteral("[ ] 포함  [ ] 미포함"),
               kDotum, 8);
        if (r < 7)
            p.line(560, y + 59, 1885, y + 59, 1, kGrey);
    }
    // The numbered rows are 76 apart (2017, 2093, 2169, 2245), in step with the rules at 2006,
    // 2082, 2158, 2234 and 2310; move them together. The form comes out with one copy asked for
    // and the first three items ticked.
    Texts(p, {{388, 2124, 9, 100, false, "초본 교부"}, {392, 2169, 9, 95, false, "[  1  ]통"},
              {567, 2017, 8, 100, false, "1. 개인 인적사항 변경내용"}, {1592, 2047, 8, 100, false, "[∨] 포함  [ ] 미포함"},
              {567, 2093, 8, 100, false, "2. 과거의 주소변동사항"},
              {1287, 2123, 8, 100, false, "[∨] 전체 포함  [ ] 최근 5년 포함  [ ] 미포함"},
              {567, 2169, 8, 100, false, "3. 과거의 주소변동사항 중 세대주의 성명과 세대주와의 관계"},
              {1592, 2199, 8, 100, false, "[∨] 포함  [ ] 미포함"}, {567, 2245, 8, 100, false, "4. 병역사항"},
              {1610, 2275, 8, 100, false, "[ ] 포함  [ ] 미포함"}});
    Rules(p, {{1410, 1170, 1410, 1252, 1, false}, {135, 1170, 1885, 1170, 3, true},  {350, 1252, 1885, 1252, 1, false},
              {135, 1335, 1885, 1335, 2, true},   {350, 1405, 1885, 1405, 2, true},  {350, 1470, 1885, 1470, 2, true},
              {350, 2006, 1885, 2006, 2, true},   {560, 2082, 1885, 2082, 1, true},  {560, 2158, 1885, 2158, 1, true},
              {560, 2234, 1885, 2234, 1, true},   {135, 2310, 1885, 2310, 3, true},  {350, 1170, 350, 2310, 2, false},
              {560, 1335, 560, 1405, 2, false},   {560, 1470, 560, 2310, 2, false}});
}

void Purpose(const Pen& p, const NoticeInput& in) {
    Texts(p, {{145, 2350, 10, 90, false, "용도 및 목적"}, {180, 2426, 10, 90, false, "증명자료"},
              {360, 2350, 10, 90, true, "법원제출용"}, {1428, 2336, 9, 90, false, "제출처 법원"},
              {360, 2426, 10, 90, true, "지급명령"},
              {158, 2516, 10, 90, true, "「주민등록법 시행령」 제47조와 제48조에 따라 주민등록표의 열람 또는 등ㆍ초본 교부를 신청합니다."},
              {1235, 2668, 10, 90, true, "210㎜×297㎜[일반용지 60g/㎡(재활용품)]"}});
    Rules(p, {{135, 2330, 1885, 2330, 3, true}, {135, 2406, 1885, 2406, 2, true}, {135, 2482, 1885, 2482, 3, true},
              {350, 2330, 350, 2482, 2, false}, {1410, 2330, 1410, 2406, 1, false}});
    // The day is left as blanks: a date in March 2024 prints as "2024년      3월      일".
    const QString date = QStringLiteral("%1년      %2월      일").arg(in.today.year()).arg(in.today.month());
    p.text(1565, 2592, date, kDotum, 9, true, Qt::black, 90);
}

}  // namespace

namespace notice_draw {

// Each section places itself, so this only picks the set for the kind. Whatever is not named falls
// to the default branch, so the kinds of DrawLetter and DrawLegal, and kNoNoticeKind, have to be
// held back before this call.
void DrawForm(const Pen& p, const NoticeInput& in, const OwnCompany& k) {
    switch (in.kind) {
    case kNoticeRegister:
        Applicants(p, in, k);
        Request(p, in);
        Purpose(p, in);
        break;
    case kNoticeEnvelopeBoth:
        SenderBlock(p, k, 0);
        RecipientBlock(p, in.customer, 0);
        break;
    case kNoticeEnvelopeTo: RecipientBlock(p, in.customer, 0); break;
    default:
        SenderBlock(p, k, 200);
        RecipientBlock(p, in.customer, 200);
        break;
    }
}

}  // namespace notice_draw
