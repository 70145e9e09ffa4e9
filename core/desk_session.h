// The desk session: who works at this desk, the desk's workplace, its
// colours, its connection and shared customer cursors, where its share folder
// is and where its messages go.  The frame fills it at the login and at its
// first show; vave/main.cpp hands it to every subsystem's registration, and
// each screen takes its copy when it is made (the values as they stand then;
// the connection, the cursors and the sink are shared).
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class CustomerCursor;   // ledger/customer_stepping.h: owned by the frame
class DbConnection;
class QObject;

// Where the desk's messages go.  The desk's sink is the one dialog helper
// (ZRSys->Dlg, widgets/msgbox.h), through which tests read and answer boxes.
class MessageSink {
public:
    enum class Kind { Plain, Information, Warning, Error };
    virtual ~MessageSink() = default;
    virtual void Tell(Kind kind, const QString& text, const QString& caption) = 0;
    // A yes/no question; true for yes.
    virtual bool Ask(const QString& text, const QString& caption) = 0;
};

// The four colours of the desk (user.dat [Color] 1-4) as 0xAARRGGBB; 0 where
// none is set (a screen then paints its own).
struct DeskColours {
    quint32 oldData = 0;     // "O자료": rows of old data
    quint32 newData = 0;     // "N자료": rows of new data
    quint32 oldOffice = 0;   // "O사업장": customers of the old workplace (0001)
    quint32 newOffice = 0;   // "N사업장": customers of the other workplaces
};

struct DeskSession {
    DbConnection* db = nullptr;
    // The logged-in user: the code typed at the login, 상담.상담자 and
    // 상담.전화 (the contact line of the bond notices).
    QString userCode;
    QString userName;
    QString userPhone;
    int grade = 6;
    // The default workplace (사업장.기본); the workplace a new row is written for.
    QString officeCode;
    // The workplace the frame works in: the default one at the first show,
    // then the entry screen's as it opens (handed to the inquiry screen and
    // to the arrears SMS list).
    QString workingOffice;
    DeskColours colours;
    CustomerCursor* qryCode = nullptr;   // shared cursor by number
    CustomerCursor* qryName = nullptr;   // shared cursor by name
    MessageSink* messages = nullptr;
    // The frame's close contract for a work screen (registry, bottom button).
    std::function<void(QObject* screen)> closing;
    // The frame's chooser of the share folder (writes user.dat [Path] ConDB).
    std::function<void()> chooseShareFolder;

    // The share folder (user.dat [Path] ConDB) with a trailing "/", empty when unset.
    static QString shareFolder();
};
