#pragma once
// Shared form services: workstation facts and window placement.
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The main window that child forms are centred in or fitted to; set when it is created.
void setMdimain(QWidget* mainWindow);
QWidget* getMdimain();

// Centres a form over the main window (500 twips above the middle) or in its client
// area; a window never leaves the screen, nor a child the top-left of the area.
void us_center_form_mdi(QWidget* form);
// Centres a window on the available part of its screen (raised by aboveTwips), made
// smaller when it is larger than that. A window not shown yet is placed again when it is
// shown, once its layout has given it its size.
void us_center_form_screen(QWidget* form, int aboveTwips = 0);
void uf_fit_form_to_mdi(QWidget* form);

// Puts a child window into the main window's client area in a frame that keeps to what the
// window shows: whenever its layout comes to want more room than it did (a list, a meter or a
// wait text shown after its first state, a page or an option that shows more), the frame is
// made as large as the layout wants, within the area, and kept inside it; once it wants less
// again (the meter hidden at the run's end), the frame gives back what it grew by, so the
// window stands as it stood before. A size the user gives the frame is kept; it is never left
// below the least its layout needs.
QMdiSubWindow* addChildWindow(QMdiArea* area, QWidget* window);
// The same for a window shown on its own (a dialog): its frame on the screen follows what it
// shows as a child's does in the area.
void fitToContent(QWidget* window);

QString uf_get_windowsdir();
// The workstation's name as the system reports it.
QString uf_get_computername();
// How this workstation names its sessions to other workstations and on the server: the
// computer, the system account the program runs under and, once logged in, the program's
// user ("PC1 (alice ADMIN)"), so that two accounts or users of one computer are told apart.
QString workstationLabel(const QString& userId = QString());
// Whether a workstation's label names the program's user (case aside).
bool labelNamesUser(const QString& label, const QString& userId);
// The program's user this workstation is logged in as (empty before a log-in and after a
// log-out, Main clears it): what the error log names beside the workstation.
void setLoggedInUser(const QString& userId);
QString loggedInUser();
// The computer name made safe to stand inside a scratch table or view name:
// letters, digits and underscore only, at most 30 characters, never empty.
QString getComputernameSql();
// The same rule applied to a given name.
QString getComputernameSql(const QString& computerName);
int uf_get_osversion();
