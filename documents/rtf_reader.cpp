/*
 * Reads RTF in one forward pass and writes into the document through a cursor as it goes. token()
 * tells braces, control words and text bytes apart; an opening brace saves the current State and
 * the closing one restores it, which limits formatting and destinations to their group. Text
 * gathers first as raw bytes, then as decoded characters, and flush() inserts it with the format
 * in force, so it has to run before that format changes. Tables are created late, when enterCell()
 * meets the first content of a row. As a failure can come after much has been inserted, ReadRtf
 * empties the document again.
 */
#include "documents/rtf_reader.h"

#include "core/safe_files.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// Says where the text bytes of the current group go. It is part of State, so a destination ends by
// itself when its group closes.
enum class Dest { Text, FontTable, ColourTable, Skip };

// What a group inherits and gives back when it closes. Anything that must outlast a group, such as
// the font table or the open table row, belongs in Reader instead.
struct State {
    Dest dest = Dest::Text;
    // -1 selects the document's default font from "\deff".
    int font = -1;
    // 24 half points are 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
    int uc = 1;
    Qt::Alignment align = Qt::AlignLeft;
    int lineHeight = 0;   // percent of the normal line; 0: normal
    bool inTable = false;
};

// Groups whose content is never text of the letter.
const QSet<QByteArray>& SkippedDestinations() {
    // These names are skipped even without a "\*" in front of them.
    static const QSet<QByteArray> set = {
        "stylesheet", "info",      "pict",       "object",    "header",     "headerl",           "headerr",
        "headerf",    "footer",    "footerl",    "footerr",   "footerf",    "fldinst",           "listtable",
        "listoverridetable",       "rsidtbl",    "generator", "themedata",  "colorschememapping", "latentstyles",
        "datastore",  "xmlnstbl",  "mmathPr",    "pgdsctbl",  "revtbl",     "filetbl",           "author",
        "operator",   "title",     "subject",    "keywords",  "comment",    "doccomm",           "bkmkstart",
        "bkmkend",    "shp",       "shpinst",    "nonshppict", "footnote",  "annotation",        "atnid",
        "private",    "userprops", "wgrffmtfilter", "pnseclvl", "pntext",   "listtext",          "xe",
        "tc",         "blipuid",   "fchars",     "lchars",    "template",   "company",           "category"};
    return set;
}

// A font entry without a charset arrives as -1 and so gets the document's code page, as do the
// charsets not listed here.
QByteArray CodecForCharset(int charset, const QByteArray& fallback) {
    switch (charset) {
    case 129: return "windows-949";
    case 0: return "windows-1252";
    default: return fallback;
    }
}

// Good for one document and one call of run(). It keeps a reference to the input, which must
// outlive it.
class Reader {
public:
    Reader(const QByteArray& in, QTextDocument* doc) : in_(in), cur_(doc) {}
    bool run(QString* error);

private:
    // Returns false so that a caller can record the reason and give up in one statement.
    bool fail(const QString& why) {
        error_ = why;
        return false;
    }
    bool token();
    bool controlWord();
    bool controlSymbol(char c);
    void word(const QByteArray& name, bool hasParam, qint64 param);
    void destinationWord(const QByteArray& name);
    void charByte(char c);
    void unicodeChar(qint64 n);
    void decodeBytes();
    void flush();
    void closeGroup();
    QTextCharFormat charFormat() const;
    void applyBlockFormat();
    void paragraph();
    void enterCell();
    void nextCell();
    void endRow();
    void endFontEntry();

    const QByteArray& in_;
    qsizetype pos_ = 0;
    QTextCursor cur_;
    QVector<State> stack_;
    State st_;
    QString error_;

    QByteArray codepage_ = "windows-1252";
    int defaultFont_ = 0;
    QHash<int, QString> fonts_;
    // Kept as raw bytes until the entry ends, since the charset that decodes it belongs to the
    // same entry.
    QByteArray fontName_;
    int fontIndex_ = 0;
    int fontCharset_ = -1;
    QVector<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    // Tells an entry that names a colour from an empty one, which stands for the default.
    bool colourGiven_ = false;
    bool optionalDest_ = false;   // "\*" seen: the next word names a destination
    int fallback_ = 0;            // characters still to skip after "\uN"

    QByteArray bytes_;            // undecoded text bytes ("\'hh" and 8-bit text)
    QString text_;                // decoded text not yet inserted

    // Owned by the document. Null means that the next table text starts a new table.
    QTextTable* table_ = nullptr;
    // Right edges of the cells, measured from the left of the row; their number gives the columns
    // of a new row.
    QVector<int> cellx_;
    bool rowOpen_ = false;
    int row_ = 0;
    int column_ = 0;
    // Set between a finished row and whatever comes next: another row then extends the same table.
    bool rowJustEnded_ = false;
    // False after "\cell" until content arrives for the next cell, while the cursor has not yet
    // moved there.
    bool cellReady_ = false;
};

bool Reader::run(QString* error) {
    if (!in_.trimmed().startsWith("{\\rtf"))
        return (*error = QStringLiteral("RTF 문서가 아닙니다.")), false;
    // Skips the white space that the test above allows before the first brace.
    pos_ = in_.indexOf('{');
    while (pos_ < in_.size()) {
        if (!token()) {
            *error = error_;
            return false;
        }
        // An empty stack after a closing brace means that the outermost group has ended.
        if (stack_.isEmpty() && pos_ > 0 && in_[pos_ - 1] == '}') {
            flush();
            // Text after the document's own group is ignored; a brace there
            // means the groups did not balance.
            if (in_.indexOf('}', pos_) >= 0 || in_.indexOf('{', pos_) >= 0) {
                *error = QStringLiteral("RTF 괄호가 맞지 않습니다.");
                return false;
            }
            return true;
        }
    }
    *error = QStringLiteral("RTF 문서가 끝나지 않았습니다 (닫는 괄호가 모자랍니다).");
    return false;
}

bool Reader::token() {
    const char c = in_[pos_++];
    switch (c) {
    case '{':
        flush();
        // 64 open groups are accepted; the next opening brace fails.
        if (stack_.size() >= kRtfMaxDepth)
            return fail(QStringLiteral("RTF 그룹이 너무 깊게 중첩되어 있습니다."));
        stack_.push_back(st_);
        // Skipping of fallback characters does not cross a brace.
        fallback_ = 0;
        return true;
    case '}':
        if (stack_.isEmpty())
            return fail(QStringLiteral("RTF 괄호가 맞지 않습니다."));
        closeGroup();
        return true;
    case '\\':
        if (pos_ >= in_.size())
            return fail(QStringLiteral("RTF 문서가 '\\'로 끝납니다."));
        if ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z'))
            return controlWord();
        return controlSymbol(in_[pos_++]);
    // Line breaks in the source only wrap it; paragraphs come from "\par".
    case '\r':
    case '\n':
        return true;
    default:
        if (stack_.isEmpty())
            return fail(QStringLiteral("RTF 문서가 그룹 밖에서 시작합니다."));
        charByte(c);
        return true;
    }
}

// Splits a control word into name, sign, number and one closing space. "\fs28 Text" gives "fs"
// with 28, and the text starts at the T.
bool Reader::controlWord() {
    const qsizetype start = pos_;
    while (pos_ < in_.size() && ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z')))
        ++pos_;
    if (pos_ - start > 32)
        return fail(QStringLiteral("RTF 제어어가 너무 깁니다."));
    const QByteArray name = in_.mid(start, pos_ - start);
    bool negative = false, hasParam = false;
    qint64 param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-') {
        negative = true;
        ++pos_;
    }
    int digits = 0;
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
        // Ten digits always fit into 64 bits, so the sum below cannot overflow.
        if (++digits > 10)
            return fail(QStringLiteral("RTF 제어어의 숫자가 너무 깁니다."));
        param = param * 10 + (in_[pos_++] - '0');
        hasParam = true;
    }
    if (negative)
        param = -param;
    // Only the first space belongs to the word; a second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ')
        ++pos_;
    // Dealt with here whatever the destination, because the raw bytes may contain braces and
    // backslashes that must not be read as RTF.
    if (name == "bin") {
        if (param < 0 || param > in_.size() - pos_)
            return fail(QStringLiteral("RTF \\bin 길이가 문서 끝을 넘습니다."));
        pos_ += param;   // binary data belongs to pictures and objects: never text
        return true;
    }
    if (name == "u") {
        unicodeChar(param);
        return true;
    }
    // Pending text still belongs to the format before this word.
    flush();
    fallback_ = 0;
    word(name, hasParam, param);
    return true;
}

bool Reader::controlSymbol(char c) {
    switch (c) {
    case '\'': {
        if (pos_ + 2 > in_.size())
            return fail(QStringLiteral("RTF \\' 뒤에 16진수 두 자리가 없습니다."));
        bool ok = false;
        const int v = in_.mid(pos_, 2).toInt(&ok, 16);
        if (!ok)
            return fail(QStringLiteral("RTF \\' 뒤의 16진수가 올바르지 않습니다."));
        pos_ += 2;
        // Takes the same way as plain text bytes, so that the two bytes of a Korean character, as
        // in "\'b0\'a1", meet in bytes_ and are decoded together.
        charByte(char(v));
        return true;
    }
    case '*':
        optionalDest_ = true;
        return true;
    case '\\':
    case '{':
    case '}':
        charByte(c);
        return true;
    case '~':
        unicodeChar(0xA0);
        // "\~" has no fallback characters, so the count set by unicodeChar is taken back.
        fallback_ = 0;
        return true;
    case '_':
        charByte('-');
        return true;
    // A backslash before a line break means "\par". As this does not pass through controlWord(),
    // the text has to be flushed here.
    case '\r':
    case '\n':
        flush();
        word("par", false, 0);
        return true;
    default:   // "\-" (optional hyphen) and symbols without meaning here
        return true;
    }
}

void Reader::destinationWord(const QByteArray& name) {
    if (name == "fonttbl") {
        st_.dest = Dest::FontTable;
        fontName_.clear();
        fontCharset_ = -1;
    } else if (name == "colortbl") {
        st_.dest = Dest::ColourTable;
        colourGiven_ = false;
        red_ = green_ = blue_ = 0;
    } else {
        // Every other name that gets here is content to drop until the group closes.
        st_.dest = Dest::Skip;
    }
}

void Reader::word(const QByteArray& name, bool hasParam, qint64 param) {
    // The limit keeps the conversion to int and later products such as p * 100 in range.
    const int p = int(qBound(qint64(-1000000), param, qint64(1000000)));
    // After "\*" only the two tables are read. Any other name skips its group, even one that would
    // mean something without the star.
    if (optionalDest_) {
        optionalDest_ = false;
        if (name != "fonttbl" && name != "colortbl") {
            st_.dest = Dest::Skip;
            return;
        }
    }
    if (name == "fonttbl" || name == "colortbl" || SkippedDestinations().contains(name)) {
        destinationWord(name);
        return;
    }
    if (st_.dest == Dest::Skip)
        return;
    // Inside the font table "\f" numbers an entry; in text it selects one. Returning here keeps
    // the table from changing the text format.
    if (st_.dest == Dest::FontTable) {
        if (name == "f")
            fontIndex_ = p;
        else if (name == "fcharset")
            fontCharset_ = p;
        return;
    }
    if (st_.dest == Dest::ColourTable) {
        colourGiven_ = true;
        if (name == "red")
            red_ = qBound(0, p, 255);
        else if (name == "green")
            green_ = qBound(0, p, 255);
        else if (name == "blue")
            blue_ = qBound(0, p, 255);
        return;
    }
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    if (name == "ansicpg")
        codepage_ = p == 949 ? "windows-949" : (p == 1252 ? "windows-1252" : codepage_);
    else if (name == "deff")
        defaultFont_ = p;
    else if (name == "f")
        st_.font = p;
    else if (name == "fs")
        st_.halfPoints = qBound(2, p, 400);
    else if (name == "b")
        st_.bold = on;
    else if (name == "i")
        st_.italic = on;
    else if (name == "ul")
        st_.underline = on;
    else if (name == "ulnone")
        st_.underline = false;
    else if (name == "cf")
        st_.colour = p;
    else if (name == "uc")
        st_.uc = qBound(0, p, 8);
    else if (name == "plain") {
        // Resets the character format only; alignment, line height and table state wait for
        // "\pard".
        st_.font = -1;
        st_.halfPoints = 24;
        st_.bold = st_.italic = st_.underline = false;
        st_.colour = 0;
    } else if (name == "sl" || name == "slmult") {
        // "\slN\slmult1": N/240 lines; an exact or at-least height reads the same way
        if (name == "sl")
            st_.lineHeight = p > 0 ? qBound(50, p * 100 / 240, 500) : 0;
        // "\sl360" gives 360 * 100 / 240 = 150 percent; positive values are held between 50 and
        // 500.
        applyBlockFormat();
    } else if (name == "pard") {
        // Also takes the paragraph out of the table unless "\intbl" follows. The character format
        // stays.
        st_.lineHeight = 0;
        st_.align = Qt::AlignLeft;
        st_.inTable = false;
        applyBlockFormat();
    } else if (name == "ql" || name == "qc" || name == "qr" || name == "qj") {
        st_.align = name == "qc" ? Qt::AlignHCenter : name == "qr" ? Qt::AlignRight
                                                    : name == "qj" ? Qt::AlignJustify
                                                                   : Qt::AlignLeft;
        applyBlockFormat();
    } else if (name == "par") {
        paragraph();
    } else if (name == "line") {
        // Text inserted without flush() has to find its cell first.
        enterCell();
        cur_.insertText(QString(QChar::LineSeparator), charFormat());
    } else if (name == "tab") {
        enterCell();
        cur_.insertText(QStringLiteral("\t"), charFormat());
    } else if (name == "emdash" || name == "endash") {
        unicodeChar(name == "emdash" ? 0x2014 : 0x2013);
    } else if (name == "lquote" || name == "rquote") {
        unicodeChar(name == "lquote" ? 0x2018 : 0x2019);
    } else if (name == "ldblquote" || name == "rdblquote") {
        unicodeChar(name == "ldblquote" ? 0x201C : 0x201D);
    } else if (name == "bullet") {
        unicodeChar(0x2022);
    } else if (name == "trowd") {
        // A row definition repeated while the row is open does not discard the edges already
        // collected.
        if (!rowOpen_)
            cellx_.clear();
    } else if (name == "cellx") {
        // 64 edges at most, matching the last column index of 63 in nextCell().
        if (cellx_.size() < 64)
            cellx_.push_back(p);
    } else if (name == "intbl") {
        st_.inTable = true;
    } else if (name == "cell") {
        nextCell();
    } else if (name == "row") {
        endRow();
    }
}

void Reader::charByte(char c) {
    switch (st_.dest) {
    case Dest::Skip: return;
    case Dest::FontTable:
        if (c == ';')
            endFontEntry();
        else
            fontName_ += c;
        return;
    case Dest::ColourTable:
        if (c == ';') {
            // An empty entry still takes a place, so that "\cfN" finds its colour: in
            // "\colortbl;\red255\green0\blue0;" entry 0 is the default and entry 1 is red.
            colours_.push_back(colourGiven_ ? QColor(red_, green_, blue_) : QColor(Qt::black));
            colourGiven_ = false;
            red_ = green_ = blue_ = 0;
        }
        return;
    case Dest::Text: break;
    }
    // Counted in bytes; an "\'hh" counts as one.
    if (fallback_ > 0) {
        --fallback_;
        return;
    }
    if (c == '\t') {
        bytes_ += c;
        return;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and Korean text
    // would be dropped.
    if (uchar(c) < 0x20)
        return;
    bytes_ += c;
}

void Reader::unicodeChar(qint64 n) {
    if (st_.dest != Dest::Text)
        return;
    // RTF writes the number as signed 16 bits: -21504 becomes 44032, which is U+AC00.
    if (n < 0)
        n += 65536;
    // Bytes read earlier must be decoded first to keep the text in order.
    decodeBytes();
    if (n > 0 && n < 65536)
        text_ += QChar(char16_t(n));
    // Set even when the character itself was dropped, as its fallback follows all the same.
    fallback_ = st_.uc;
}

void Reader::decodeBytes() {
    if (bytes_.isEmpty())
        return;
    // The decoder is new each time and carries nothing over, so both bytes of a character must
    // already be in bytes_. An unavailable code page is read as Latin-1.
    QStringDecoder dec(codepage_.constData());
    text_ += dec.isValid() ? QString(dec(bytes_)) : QString::fromLatin1(bytes_);
    bytes_.clear();
}

void Reader::flush() {
    decodeBytes();
    if (text_.isEmpty())
        return;
    // A "\uN" pair that lost one half leaves nothing that a layout could trip on.
    for (qsizetype i = 0; i < text_.size(); ++i) {
        const QChar ch = text_[i];
        if (ch.isHighSurrogate() && i + 1 < text_.size() && text_[i + 1].isLowSurrogate())
            ++i;
        else if (ch.isSurrogate())
            text_[i] = QChar::ReplacementCharacter;
    }
    // May move the cursor into another cell, so it has to come before the insertion.
    enterCell();
    cur_.insertText(text_, charFormat());
    text_.clear();
}

void Reader::closeGroup() {
    // Must precede the restoring of st_, or the group's last text would get the outer format.
    flush();
    const Dest closing = st_.dest;
    // Saves a last font entry that has no closing semicolon.
    if (closing == Dest::FontTable && !fontName_.trimmed().isEmpty())
        endFontEntry();
    st_ = stack_.takeLast();
    optionalDest_ = false;
    fallback_ = 0;
}

void Reader::endFontEntry() {
    QByteArray raw = fontName_.trimmed();
    fontName_.clear();
    if (raw.isEmpty())
        return;
    QStringDecoder dec(CodecForCharset(fontCharset_, codepage_).constData());
    const QString name = dec.isValid() ? QString(dec(raw)) : QString::fromLatin1(raw);
    if (fonts_.size() < 1000)
        fonts_.insert(fontIndex_, name.trimmed());
    // Otherwise the next entry without a charset would be decoded with this one's.
    fontCharset_ = -1;
}

QTextCharFormat Reader::charFormat() const {
    QTextCharFormat f;
    const QString family = fonts_.value(st_.font >= 0 ? st_.font : defaultFont_);
    // A font number not in the table leaves the family unset.
    if (!family.isEmpty())
        f.setFontFamilies(QStringList{family});
    f.setFontPointSize(st_.halfPoints / 2.0);
    f.setFontWeight(st_.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(st_.italic);
    f.setFontUnderline(st_.underline);
    // Colour 0 and numbers beyond the table leave the text in its default colour.
    if (st_.colour > 0 && st_.colour < colours_.size())
        f.setForeground(colours_[st_.colour]);
    return f;
}

void Reader::applyBlockFormat() {
    if (st_.dest != Dest::Text)
        return;
    QTextBlockFormat b = cur_.blockFormat();
    const int height = st_.lineHeight > 0 ? st_.lineHeight : 100;
    if (b.alignment() != st_.align || int(b.lineHeight()) != height) {
        b.setAlignment(st_.align);
        b.setLineHeight(height, QTextBlockFormat::ProportionalHeight);
        cur_.setBlockFormat(b);
    }
}

void Reader::paragraph() {
    if (st_.dest != Dest::Text)
        return;
    // An empty paragraph in a table must open its cell as well.
    enterCell();
    // The length of a block includes its separator, so 1 means empty.
    if (cur_.block().length() <= 1)   // an empty paragraph is as high as its font
        cur_.setBlockCharFormat(charFormat());
    QTextBlockFormat b;
    b.setAlignment(st_.align);
    b.setLineHeight(st_.lineHeight > 0 ? st_.lineHeight : 100, QTextBlockFormat::ProportionalHeight);
    cur_.insertBlock(b, charFormat());
}

// Text of a table paragraph goes into the current cell, opening the row (and
// the table) at its first text; text outside a table ends the table.
void Reader::enterCell() {
    // Text outside a table ends it only between rows; while a row is open, the table is kept.
    if (!st_.inTable) {
        if (table_ && !rowOpen_)
            table_ = nullptr;
        rowJustEnded_ = false;
        return;
    }
    if (rowOpen_) {
        if (!cellReady_) {
            // A row may have more cells than "\cellx" edges; the table then grows.
            if (column_ >= table_->columns())
                table_->appendColumns(1);
            cur_ = table_->cellAt(row_, column_).firstCursorPosition();
            cellReady_ = true;
            applyBlockFormat();
        }
        return;
    }
    // A row without edges still gets one column.
    const int columns = qMax(1, int(cellx_.size()));
    // Rows that follow each other directly share one table, whose widths come from its first row.
    if (table_ && rowJustEnded_) {
        table_->appendRows(1);
        row_ = table_->rows() - 1;
        if (table_->columns() < columns)
            table_->appendColumns(columns - table_->columns());
    } else {
        QTextTableFormat f;
        f.setBorder(1);
        f.setBorderBrush(QBrush(Qt::black));
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBorderCollapse(true);
        f.setCellPadding(2);
        f.setCellSpacing(0);
        f.setAlignment(st_.align);
        // Edges at 2000, 6000 and 8000 become widths of 25, 50 and 25 percent. The lower limits
        // avoid a division by zero and columns without width.
        if (cellx_.size() > 1) {
            QVector<QTextLength> widths;
            const double total = qMax(1, cellx_.last());
            int left = 0;
            for (int x : cellx_) {
                widths.push_back(QTextLength(QTextLength::PercentageLength, qMax(1.0, (x - left) * 100.0 / total)));
                left = x;
            }
            f.setColumnWidthConstraints(widths);
        }
        table_ = cur_.insertTable(1, columns, f);
        row_ = 0;
    }
    column_ = 0;
    rowOpen_ = true;
    cellReady_ = true;
    rowJustEnded_ = false;
    cur_ = table_->cellAt(row_, 0).firstCursorPosition();
    applyBlockFormat();
}

void Reader::nextCell() {
    if (st_.dest != Dest::Text)
        return;
    const bool wasInTable = st_.inTable;
    // Pretends to be in the table so that an empty cell is opened too, even if "\intbl" was left
    // out.
    st_.inTable = true;
    enterCell();
    st_.inTable = wasInTable;
    // The next cell opens with its first text (a row's last "\cell" opens none).
    if (column_ < 63) {
        ++column_;
        cellReady_ = false;
    }
}

void Reader::endRow() {
    if (st_.dest != Dest::Text || !table_ || !rowOpen_)
        return;
    rowOpen_ = false;
    rowJustEnded_ = true;
    // Leaves the last cell for the block behind the table, where text after the table belongs. A
    // further row finds its place through table_ instead.
    cur_ = table_->lastCursorPosition();
    cur_.movePosition(QTextCursor::NextBlock);
}

}  // namespace

bool ReadRtf(const QByteArray& rtf, QTextDocument* document, QString* error) {
    document->clear();
    QString why;
    Reader reader(rtf, document);
    if (!reader.run(&why)) {
        document->clear();
        if (error)
            *error = why;
        return false;
    }
    if (error)
        error->clear();
    return true;
}

// If the file cannot be read, the document is left as it was; if its content is no valid RTF,
// ReadRtf has emptied it.
bool ReadRtfFile(const QString& path, QTextDocument* document, QString* error) {
    const files::FileRead f = files::ReadFile(path, files::kTemplateBytes);
    if (!f.ok()) {
        // For an unsuitable or oversized file the reader's own message is passed on; other
        // failures name just the file.
        if (error)
            *error = f.status == files::ReadStatus::NotRegular || f.status == files::ReadStatus::TooLarge
                         ? f.message
                         : QStringLiteral("서식 파일을 열 수 없습니다: ") + QFileInfo(path).fileName();
        return false;
    }
    QString why;
    if (!ReadRtf(f.bytes, document, &why)) {
        if (error)
            *error = QStringLiteral("서식 파일을 읽을 수 없습니다: %1 (%2)").arg(QFileInfo(path).fileName(), why);
        return false;
    }
    return true;
}
