/*
 * Describes eight master tables as data for RegisterStore: fields, key, list statement and
 * messages. Each function builds its table on the first call and returns the same static object
 * afterwards, so a store can hold a reference to it. The position of a field in `fields` is also
 * its index in the typed values and in a refusal, while listColumn is its position in the select
 * list; the two orders can differ. Changing either order means changing the numbers and the
 * callers that depend on it.
 */
#include "registers/register_tables.h"

namespace registers {

namespace {

// Copied into a table when its function first runs, so those functions must not be called before
// this file's constants are initialised.
const QString kSameCode = QStringLiteral("중복된 코드입니다. 기존 자료를 입력된 내용으로 변경할까요?");

QString tooLongText(const QString& what, int bytes) {
    return QString("%1가 너무 깁니다. %2자 이하로 조정해 주십시오").arg(what).arg(bytes);
}

// Builds a short text field that must be filled and is trimmed on both insert and update. Setting
// tooLong is what makes RegisterStore::save enforce the 4 bytes on a new row: "A123" fits, "가나다"
// is 6 bytes and does not.
RegisterField code(const QString& column, const QString& word, const Message& missing, const QString& lengthCaption,
               int listColumn = 0) {
    RegisterField f;
    f.column = column;
    f.maxBytes = 4;
    f.missing = missing;
    f.tooLong = {tooLongText(word, 4), lengthCaption};
    f.listColumn = listColumn;
    return f;
}

// Only the update preparation can be chosen; an insert trims. With Prep::AsTyped a name typed with
// a leading blank loses it when inserted but keeps it when updated. tooLong stays unset, so save
// does not check maxBytes for these fields, and without a missing message the field may be empty.
RegisterField text(const QString& column, int maxBytes, int listColumn, Prep onUpdate = Prep::Trim,
               const Message& missing = {}) {
    RegisterField f;
    f.column = column;
    f.maxBytes = maxBytes;
    f.onUpdate = onUpdate;
    f.missing = missing;
    f.listColumn = listColumn;
    return f;
}

// For fields that are converted rather than stored as text: no byte limit is set, and bad numbers
// or amounts are caught by RegisterStore::param.
RegisterField typed(const QString& column, FieldKind kind, int listColumn, const Message& missing = {}) {
    RegisterField f;
    f.column = column;
    f.kind = kind;
    f.listColumn = listColumn;
    f.missing = missing;
    return f;
}

}  // namespace

const RegisterTable& CollectionKindsTable() {
    // The lambda fills the table once, on the first call; later calls only return the reference.
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegIncom";
        r.table = "수금구분";
        // Both fields have a missing message, and they are checked in this order, so when both are
        // empty the code is the one reported.
        r.fields = {code("코드", "코드", {"코드를 입력하십시오", "코드 없음"}, "코드 길이"),
                    text("명칭", 20, 1, Prep::AsTyped, {"명칭을 입력하십시오", "명칭 없음"})};
        r.listSql = "select 코드, 명칭 from 수금구분 order by 코드";
        r.duplicate = {"중복된 코드입니다. 기존 명칭을 입력된 코드로 변경할까요?", "코드 중복"};
        r.notFound = {"수금구분에 없는 코드입니다", "수금구분 삭제"};
        r.deleteQuestion = {"참으로 이 명칭을 삭제하시겠습니까?", "명칭 삭제"};
        return r;
    }();
    return s;
}

const RegisterTable& CanvassersTable() {
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegContact";
        r.table = "섭외";
        // The first two fields are required; 전화 has no missing message and may be left empty.
        r.fields = {code("섭외코드", "섭외코드", {"섭외코드를 입력하십시오", "섭외코드 없음"}, "섭외코드 길이"),
                    text("섭외자", 14, 1, Prep::AsTyped, {"섭외자를 입력하십시오", "섭외자 없음"}),
                    text("전화", 20, 2)};
        r.listSql = "select 섭외코드, 섭외자, 전화 from 섭외 order by 섭외코드";
        r.duplicate = {kSameCode, "섭외코드 중복"};
        r.notFound = {"섭외에 없는 섭외코드입니다", "섭외자 삭제"};
        r.deleteQuestion = {"참으로 이 섭외자를 삭제하시겠습니까?", "섭외자 삭제"};
        return r;
    }();
    return s;
}

const RegisterTable& ProxiesTable() {
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegProxy";
        r.table = "대리인";
        // The resident number is the key: an empty one would make every
        // nameless-number row one and the same, so it is required.
        r.fields = {text("성명", 12, 0, Prep::AsTyped, {"대리인 이름을 입력하십시오", "대리인 없음"}),
                    text("주민번호", 20, 1, Prep::Trim, {"주민번호를 입력하십시오", "주민번호 없음"})};
        // An index into fields, here 주민번호. Look-up, update and delete go by it, so two rows may
        // share a 성명.
        r.keyField = 1;
        r.listSql = "select 성명, 주민번호 from 대리인 order by 성명";
        r.duplicate = {"이미 등록된 주민번호입니다. 기존 자료를 입력된 내용으로 변경할까요?", "대리인 중복"};
        r.notFound = {"주민번호가 등록되지 않은 대리인입니다. 확인 후 다시 시도하십시오", "대리인 삭제"};
        r.deleteQuestion = {"참으로 이 대리인을 삭제하시겠습니까?", "대리인 삭제"};
        return r;
    }();
    return s;
}

const RegisterTable& CourtsTable() {
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegCourt";
        r.table = "법원";
        // Built apart from the others because text() takes no tooLong message. With it set, a new
        // row with "135-080" (7 bytes) passes and one with 8 bytes is refused.
        RegisterField zip = text("우편번호", 7, 4);
        zip.tooLong = {tooLongText("우편번호", 7), "우편번호 길이"};
        // The address is the key and so required, like the district court.
        r.fields = {text("지방", 20, 0, Prep::Trim, {"지방법원을 입력하십시오", "지방법원 없음"}),
                    text("지원", 20, 1), text("법원", 20, 2), zip,
                    text("주소", 80, 3, Prep::Trim, {"법원주소를 입력하십시오", "법원주소 없음"})};
        // The address is field 4 but list column 3, and the postal code is field 3 but list column
        // 4; keyField takes the field index.
        r.keyField = 4;
        // The aliases change only the grid's titles; reads and writes by key use the column names
        // in fields.
        r.listSql = "select 지방 as 지방법원, 지원, 법원, 주소 as 법원주소, 우편번호 from 법원 order by 우편번호, 주소";
        r.duplicate = {"중복된 법원주소입니다. 기존 자료를 입력된 내용으로 변경할까요?", "법원주소 중복"};
        r.notFound = {"법원에 없는 법원주소입니다", "법원 삭제"};
        r.deleteQuestion = {"참으로 이 법원을 삭제하시겠습니까?", "법원 삭제"};
        return r;
    }();
    return s;
}

const RegisterTable& ConsultantsTable() {
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegConsult";
        r.table = "상담";
        // 퇴사 is a flag: the texts "True" and "-1" are written as true, anything else, empty
        // included, as false.
        r.fields = {code("상담코드", "상담코드", {"상담코드를 입력하십시오", "삼당코드 없음"}, "상담코드 길이"),
                    text("상담자", 14, 1, Prep::AsTyped, {"상담자를 입력하십시오", "상담자 없음"}),
                    text("전화", 20, 2), typed("퇴사", FieldKind::Flag, 3)};
        // Serving consultants first, then those who have left; by code.
        r.listSql = "select 상담코드, 상담자, 전화, 퇴사 from 상담 "
                    "order by case when 퇴사 is null then 0 when 퇴사 then 1 else 0 end, 상담코드";
        r.duplicate = {kSameCode, "상담코드 중복"};
        r.notFound = {"상담에 없는 상담코드입니다", "상담자 삭제"};
        r.deleteQuestion = {"참으로 이 상담자를 삭제하시겠습니까?", "상담자 삭제"};
        return r;
    }();
    return s;
}

const RegisterTable& WorkplacesTable() {
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegOffice";
        r.table = "사업장";
        r.fields = {code("사업장코드", "사업장코드", {"사업장코드를 입력하십시오", "사업장코드 없음"}, "사업장코드 길이"),
                    text("사업장", 20, 1, Prep::AsTyped, {"사업장을 입력하십시오", "사업장 없음"}),
                    text("지역", 20, 2, Prep::Trim, {"지역번호를 입력하십시오", "지역번호 없음"})};
        // 기본 is listed but is not among the fields, so an update leaves it as it is and an insert
        // does not name it.
        r.listSql = "select 사업장코드, 사업장 as 소재지, 지역 as 지역번호, 기본 from 사업장 order by 사업장코드";
        r.duplicate = {kSameCode, "사업장코드 중복"};
        r.notFound = {"사업장에 없는 사업장코드입니다", "사업장 삭제"};
        r.deleteQuestion = {"참으로 이 사업장을 삭제하시겠습니까?", "사업장 삭제"};
        return r;
    }();
    return s;
}

const RegisterTable& ProductsTable() {
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegPum";
        r.table = "품목";
        // 일시금액 is field 3 but list column 4, and 제조회사 is field 4 but list column 3. ProductStore
        // numbers its default edits from 5, straight after these five, so adding a field here
        // means changing that offset. An empty amount is refused, but a typed 0 is accepted.
        r.fields = {code("품명코드", "품명코드", {"품목코드를 입력하십시오", "품명코드 없음"}, "품명코드 길이"),
                    text("품목명", 20, 1, Prep::AsTyped, {"품목명을 입력하십시오", "품목명 없음"}),
                    typed("금액", FieldKind::Amount, 2, {"금액을 입력하십시오", "금액 없음"}),
                    typed("일시금액", FieldKind::Amount, 4, {"일시금액을 입력하십시오", "일시금액 없음"}),
                    text("제조회사", 30, 3)};
        r.listSql = "select 품명코드, 품목명, 금액, 제조회사, 일시금액 from 품목 order by 품명코드";
        r.duplicate = {kSameCode, "품명코드 중복"};
        r.notFound = {"품목에 없는 품목코드입니다", "품명 삭제"};
        r.deleteQuestion = {"참으로 이 품목을 삭제하시겠습니까?", "품명 삭제"};
        return r;
    }();
    return s;
}

const RegisterTable& AgentsTable() {
    static const RegisterTable s = [] {
        RegisterTable r;
        r.form = "TRegAgent";
        r.table = "담당";
        RegisterField phone = text("전화", 20, 2);
        // The reverse of the name fields: the phone is stored as typed on insert and trimmed on
        // update, which keeps the default from text().
        phone.onInsert = Prep::AsTyped;
        // 수금구분 and the two amounts have no missing message, so when left empty they are written as
        // 0.
        r.fields = {code("담당코드", "담당코드", {"담당코드를 입력하십시오", "담당코드 없음"}, "품명코드 길이"),
                    text("담당명", 14, 1, Prep::AsTyped, {"담당명을 입력하십시오", "담당명 없음"}),
                    phone,
                    typed("수금구분", FieldKind::Number, 3),
                    typed("퇴사", FieldKind::Flag, 4),
                    typed("기본급", FieldKind::Amount, 5),
                    typed("팀장수당", FieldKind::Amount, 6)};
        r.listSql = "select 담당코드, 담당명, 전화, 수금구분, 퇴사, 기본급, 팀장수당 from 담당 order by 담당코드";
        r.duplicate = {"중복된 코드입니다. 기존 자료를  입력된 내용으로 변경할까요?", "담당코드 중복"};
        r.notFound = {"담당에 없는 담당코드입니다", "담당 삭제"};
        r.deleteQuestion = {"참으로 이 담당을 삭제하시겠습니까?", "담당 삭제"};
        return r;
    }();
    return s;
}

std::vector<const RegisterTable*> AllRegisterTables() {
    // The pointers refer to the static tables, so callers must not delete them. Calling this
    // builds any table not built yet.
    return {&CollectionKindsTable(), &CanvassersTable(), &ProxiesTable(),     &CourtsTable(),
            &ConsultantsTable(),     &WorkplacesTable(), &ProductsTable(),    &AgentsTable()};
}

// The form name must match exactly, including case; an unknown name gives a null pointer, which
// the caller has to check.
const RegisterTable* FindRegisterTable(const QString& form) {
    for (const RegisterTable* s : AllRegisterTables())
        if (s->form == form)
            return s;
    return nullptr;
}

}  // namespace registers
