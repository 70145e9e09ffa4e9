#include "shell/startup.h"

#include "widgets/msgbox.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The format a date edit of this kind gets when its screen chooses none.
QString defaultFormat(const QDateTimeEdit* edit) {
    if (qobject_cast<const QTimeEdit*>(edit))
        return QString();
    if (qobject_cast<const QDateEdit*>(edit))
        return QDateEdit().displayFormat();
    return QDateTimeEdit().displayFormat();
}

// Gives each date edit whose screen chose no format of its own the
// program's format when it is first polished.
class DateFormatFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish)
            return false;
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        if (!edit || edit->property("vaveDateFormat").toBool())
            return false;
        edit->setProperty("vaveDateFormat", true);
        if (edit->displayFormat() != defaultFormat(edit))
            return false;
        const bool hasTime = edit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
        const bool hasDate = edit->displayedSections() & QDateTimeEdit::DateSections_Mask;
        if (hasDate && !hasTime)
            edit->setDisplayFormat("yyyy-MM-dd");
        else if (hasDate && hasTime)
            edit->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
        return false;
    }
};

}  // namespace

void ApplyDateSettings(QApplication& app) {
    static DateFormatFilter* filter = nullptr;
    if (filter)
        return;
    filter = new DateFormatFilter(&app);
    app.installEventFilter(filter);
}

bool InstallKoreanQtTexts(QApplication& app) {
    // Month and day names of the calendars and Qt's standard dialogs come
    // from the locale; the program's date texts have fixed formats of their
    // own (ApplyDateSettings, DateText).
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* t = new QTranslator(&app);
    if (!t->load(QLocale(QLocale::Korean, QLocale::SouthKorea), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    app.installTranslator(t);
    translator = t;
    return true;
}

void InstallFontSubstitutes() {
    const QStringList sans = {"NanumGothic", "Noto Sans CJK KR", "Noto Sans KR", "UnDotum"};
    const QStringList serif = {"NanumMyeongjo", "Noto Serif CJK KR", "UnBatang"};
    for (const char* name : {"돋움", "돋움체", "맑은 고딕", "굴림", "굴림체", "Dotum", "Malgun Gothic", "Gulim"})
        QFont::insertSubstitutions(QString::fromUtf8(name), sans);
    for (const char* name : {"바탕", "바탕체", "궁서", "Batang"})
        QFont::insertSubstitutions(QString::fromUtf8(name), serif);
}

void SetApplicationTitle() {
    // The frame's caption is this text too; a display name would be added
    // to every dialog's title on some desktops, so none is set.
    QApplication::setApplicationName(TZRDlgUtils::AppCaption());
}
