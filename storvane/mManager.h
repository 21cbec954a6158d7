#pragma once
// Shared procedures of the database manager: its start-up, the manager log-in, the
// entry checks of its windows and the reporting of a failed request.
#include <QString>

#include <exception>
#include <vector>

class QWidget;

// Start-up checks: one copy per user, day/month/year short dates, then the data
// folder by the same rule as the accounting program (the Apppath.ini of appPathIniPath()
// may name another; an installed program without one tells the set-up to run). Sets
// gs_apppath, gs_configpath and the other paths. False (after saying why) when the
// program must end.
bool mgrStartup();

// The first start (no manager-user file) asks for the first manager; any other start
// shows the log-in. Returns the manager's user id, or "" when cancelled.
QString mgrLogin(const QString& dataFolder);

// One entry check of a window: when failed, its message is shown and its field
// takes the focus.
struct FieldRule {
    bool failed;
    QString message;
    QWidget* field;
};
// The first failing rule is shown; true when none fails.
bool checkRules(const std::vector<FieldRule>& rules);

// A refused request (failure number 5) is a message to the user; any other failure
// goes to the error window under the procedure's name.
void reportFailure(const QString& procedureName, const std::exception& failure);
