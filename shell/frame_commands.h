// The commands of the main frame: every action, menu item and separator with
// its caption, tool picture and grade rule.  The frame builds its menu and
// tool bar from these tables and applies the rules after the login; nothing
// here knows about widgets.
#pragma once

#include <QString>
#include <QVector>

struct FrameCommand {
    QString name;          // objectName of the action ("ActNew", "mnuFee", "N62")
    QString category;      // "Custom", "Report", "Etc"; empty for plain menu items
    QString caption;       // the action's caption; tool buttons show it as hint
    int picture = -1;      // index in the frame's picture list, -1 none
    QString menuCaption;   // the menu's own caption when it differs, else empty
};

// The actions of ActMain in table order.
const QVector<FrameCommand>& FrameActions();
// Menu items without an action, and the two separators with grade rules.
const QVector<FrameCommand>& FrameMenuItems();
const FrameCommand* FindFrameCommand(const QString& name);

enum class GradeRule {
    Open,      // every grade
    Visible,   // hidden when the grade is not allowed
    Enabled,   // greyed when the grade is not allowed
};

// How a command follows the user's grade.
GradeRule GradeRuleOf(const QString& name);
// Whether the grade is among the allowed grades of a command (true for
// commands open to every grade; a grade outside 1-6 is allowed none of the
// listed commands).
bool GradeAllows(const QString& name, int grade);
// Names of every command that has a rule.
QStringList GradeRuledCommands();

// A report command: the page of the report window it turns to and the field
// it puts the focus on.
struct ReportRoute {
    QString command;       // "ActPerson", "N7", "mnuFee", ...
    QString tab;           // "tsAgent"
    QString field;         // "dtAgentFDate"
    bool maximizeAgain = false;
};
const QVector<ReportRoute>& ReportRoutes();
const ReportRoute* FindReportRoute(const QString& command);
