#pragma once
// The maintenance menu of the company settings window: its commands, the rights each
// one needs and the maintenance password (a setting with a built-in default).
#include <QString>
#include <QVector>

class Connection;
class cUser;

// A right a command needs: the rights letters ("M", "I", "E", "D") of one menu id.
struct MaintenanceRight {
    QString menuId;
    QString letters;
};

struct MaintenanceItem {
    QString caption;  // "(1) UPDATE PROGRAM" ...
    QString window;   // tool window opened modally; empty for the address rebuild
    QVector<MaintenanceRight> rights;
};

// The twelve commands in list order. A new command is a row of maintenanceItems() naming
// the registered window it opens modally.
const QVector<MaintenanceItem>& maintenanceItems();
// The receipt and payment checker of the panel's own button (frm_verify_payment).
const MaintenanceItem& verifyDataItem();
// The product-code change of the panel's own button (frm_Ic_ChangeProductID), under the
// code change tool's right; its start asks the product's rights as every code change does.
const MaintenanceItem& changeProductIdItem();

// True when the user holds every right the command needs. No user, an unknown
// position, a missing rights row or a rights query that cannot run (reported by the
// rights look-up) answer False.
bool maintenanceAllowed(const MaintenanceItem& item, const cUser* user, Connection& conn);
bool maintenanceAllowed(int index, const cUser* user, Connection& conn);

// Per-user setting that holds the password, as an Argon2id hash text (application
// kAppTitle, section "Maintenance", key "Password").
inline const QString kMaintenanceSection = QStringLiteral("Maintenance");
inline const QString kMaintenancePasswordKey = QStringLiteral("Password");

// True when the typed text is the maintenance password exactly (nothing trimmed): the
// stored one when the setting holds a hash, else the built-in default. Empty text and a
// damaged stored value never match.
bool checkMaintenancePassword(const QString& typed);
// Keeps a new maintenance password (as a hash); an empty text goes back to the default.
// Throws SvError when the hash cannot be made.
void setMaintenancePassword(const QString& plain);
