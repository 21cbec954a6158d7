/*
 * Looks up a user id and password in tb_sys_user, copies the company row of tb_sys_constant into
 * the shared settings, and marks the company as in use. checkLogin hands the user back through its
 * argument and leaves gobjUser alone, so the caller decides when the session has a user.
 * us_setinitial_value writes straight into gobjDatabase, gobjKeelwork and gbGlRealTime. Both catch
 * exceptions and report them; markCompanyInUse shows a message box instead.
 */
#include "session/mLogin.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/PasswordHash.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/clsDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

LoginResult checkLogin(Connection& conn, const QString& userId, const QString& password, std::unique_ptr<cUser>& user,
                       const PasswordCheck& verify) {
    // Emptied before the query, so that a refusal or failure cannot leave an earlier user in the
    // caller's pointer.
    user.reset();
    bool checked = false;
    try {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT groupid, userid, username, description, password, empid "
                                                "FROM tb_sys_user WHERE userid = ? AND Revoke = 'N' "
                                                "ORDER BY groupid"),
                                 {userId.trimmed()});
        // A user id may stand in several groups: the first whose password matches.
        while (nextRow(q)) {
            // Set once a row was read, so the dummy check after the loop runs just when the query
            // gave no row.
            checked = true;
            if (!verify(textFromDb(q.value(4)), password)) continue;
            auto found = std::make_unique<cUser>();
            found->setGroupID(textFromDb(q.value(0)));
            found->setUserID(textFromDb(q.value(1)));
            found->setDescription(textFromDb(q.value(3)));
            found->setUserName(textFromDb(q.value(2)));
            found->setEmpID(textFromDb(q.value(5)));
            // Handed over once filled; an exception while reading a column leaves the caller's
            // pointer empty.
            user = std::move(found);
            return LoginResult::Accepted;
        }
        // An unknown user id costs one hash check too: refusals cannot be told apart by time.
        if (!checked) verify(dummyPasswordHash(), password);
        return LoginResult::Refused;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("frm_Sys_Login"), e);
    }
    return LoginResult::Failed;
}

namespace {

// A step of the load: an invalid-call failure skips the step only.
template <typename Fn>
void step(Fn&& fn) {
    // Wraps one setter, so that a value refused as an invalid call costs that setting alone. Other
    // errors pass on to us_setinitial_value, which ends the load; settings already made stay.
    try {
        fn();
    } catch (const SvError& e) {
        if (e.number() != SvError::InvalidCall) throw;
    }
}

// NULL counts as off and a nonzero number as on, so -1 and 1 both give true.
bool flagOf(const QVariant& v) { return !v.isNull() && toInteger(v) != 0; }

}  // namespace

bool us_setinitial_value(Connection& conn, const QString& groupId) {
    try {
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT tax_no, companyname, address, telephone, fax, COALESCE(yearlang, 84) AS yearlang, "
            "product_type AS producttype, vattype, vat_rate, psd_rate, showdec, docsametax, boundsystem, "
            "gl_realtime, edittotalprice_s, editname_s, edittotalprice_p, editname_p FROM tb_sys_constant"));
        clsDatabase& db = gobjDatabase();
        cKeelwork& kw = gobjKeelwork();
        if (!nextRow(q)) {
            // Having no company row is not a failure: the caller gets true, and the group id is
            // not stored.
            db.setCompanyName(QStringLiteral("--ไม่ได้กำหนดข้อมูลร้านค้า---"));
            return true;
        }
        const QSqlRecord r = q.record();
        // Columns are found by name, so the SELECT order is free, but a name that is not in it
        // gives index -1 and an invalid value that reads as NULL; vat_rate would then load as 7.
        auto v = [&q, &r](const char* name) { return q.value(r.indexOf(QLatin1String(name))); };
        step([&] { db.setGroupDataID(groupId); });
        step([&] { db.setCompanyName(textFromDb(v("companyname"))); });
        step([&] { db.setAddress(textFromDb(v("address"))); });
        step([&] { db.setTelephone(textFromDb(v("telephone"))); });
        step([&] { db.setFax(textFromDb(v("fax"))); });
        step([&] { db.setTaxID(textFromDb(v("tax_no"))); });
        step([&] { kw.setYearLang(toInteger(v("yearlang")) == kLangThai ? kLangThai : kLangEnglish); });
        step([&] {
            // Just NULL takes the default: a stored rate of 0 stays 0, while NULL gives 7.
            const QVariant x = v("vat_rate");
            kw.setvatrate(x.isNull() ? Decimal(7) : decimalFromDb(x));
        });
        step([&] {
            const QVariant x = v("psd_rate");
            kw.setpsdrate(x.isNull() ? Decimal(3) : decimalFromDb(x));
        });
        step([&] {
            const QVariant x = v("showdec");
            kw.setdecimal_use(x.isNull() ? 2 : static_cast<qint16>(toInteger(x)));
        });
        step([&] { kw.setvattype(static_cast<qint16>(toInteger(v("vattype")))); });
        step([&] { kw.setproducttype(static_cast<qint16>(toInteger(v("producttype")))); });
        step([&] { kw.setdocsametax(textFromDb(v("docsametax")) == QLatin1String("T")); });
        step([&] { kw.setBoundsystem(static_cast<int>(toInteger(v("boundsystem")))); });
        step([&] { kw.setEditTotalPrice_S(flagOf(v("edittotalprice_s"))); });
        step([&] { kw.setEditName_S(flagOf(v("editname_s"))); });
        step([&] { kw.setEditTotalPrice_P(flagOf(v("edittotalprice_p"))); });
        step([&] { kw.setEditName_P(flagOf(v("editname_p"))); });
        step([&] { gbGlRealTime = flagOf(v("gl_realtime")); });
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_setinitial_value"), e);
    }
    return false;
}

bool us_setinitial_value(const QString& groupId) { return us_setinitial_value(gobjConnection(), groupId); }

bool markCompanyInUse(Connection& conn, const QString& userId) {
    // The mark comes first, so the user is registered as logged in just when the company is held.
    if (conn.markInUse(workstationLabel(userId))) {
        setLoggedInUser(userId);
        return true;
    }
    MsgBox(QStringLiteral("เข้าใช้ข้อมูลบริษัทไม่ได้\n") + conn.lastError(), MsgStyle::Exclamation);
    return false;
}
