#pragma once
// Shared form services: workstation facts and window placement.
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QScrollArea;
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
// window stands as it stood before. A size the user gives the frame is kept. The frame never
// grows past the area: where the least its layout needs is more than the area holds, the
// window's scrolling body (setScrollingBody) is put in a scroll area, so that its toolbar and
// buttons stay in sight and the body scrolls under them; within that, the frame is never left
// below the least its layout needs.
QMdiSubWindow* addChildWindow(QMdiArea* area, QWidget* window);
// The same for a window shown on its own (a dialog): its frame on the screen follows what it
// shows as a child's does in the area, the screen standing for the area.
void fitToContent(QWidget* window);

// The part of a window that scrolls where the window is given less room than its layout
// needs: what lies under its toolbar or over its buttons, laid out in the window's layout.
void setScrollingBody(QWidget* window, QWidget* body);
// Puts a body in a scroll area at once, in the place it has in its parent's layout (once:
// a body already in one keeps it); nullptr when no layout of its parent lays it out. The
// scroll area (named "fraBodyScroll") asks for the body's whole size; the body takes the
// area's height and its width less a vertical scroll bar's (its boxes keep their width
// whether the bar shows or not), never less than its least, and scroll bars show where the
// area is smaller than that.
QScrollArea* scrollBody(QWidget* body);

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
