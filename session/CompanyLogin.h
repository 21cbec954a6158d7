#pragma once
// Reaching another company than the logged-in one: a user and password of that company,
// checked as the log-in window checks them, and the right the work needs held there.
#include <QString>

#include <functional>
#include <optional>

class Connection;
class QWidget;

struct CompanyCredentials {
    QString userId;
    QString password;
};

// Answers the log-in to the company named by `company`; nullopt when cancelled.
using CompanyLoginAsk = std::function<std::optional<CompanyCredentials>(const QString& company)>;

// Asks for a user id and password of the company named by `company` (its data-group
// entry as listed); nullopt when the user cancels. When `ask` is set it answers instead
// of the log-in window.
std::optional<CompanyCredentials> askCompanyLogin(QWidget* parent, const QString& company,
                                                  const CompanyLoginAsk& ask = {});

enum class CompanyAccess {
    Granted,  // the user logs in there and holds the open right under the menu id
    Refused,  // no such user that may log in, or a wrong password
    NoRight,  // the user logs in there but lacks the right
    Failed    // the check could not run (reported)
};

// The user of the company of `conn` by checkLogin, then its open right ("M") under
// `menuId` read on that connection; on a company from before the rights row of the tool
// `menuId` names, that right as the structure upgrade will leave it (toolRightsAfterUpgrade:
// the user's own row of the tool where there is one). Reads only; a failure grants nothing.
CompanyAccess checkCompanyAccess(Connection& conn, const CompanyCredentials& who, const QString& menuId);
