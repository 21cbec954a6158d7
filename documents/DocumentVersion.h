#pragma once
// The version a document's header keeps: every save writes a stamp of the company's counter
// into it (Connection::versionStamp), a value no save of any document took before, so that a
// save, a delete or a cancel of what a workstation showed finds, on the locked row, whether
// another one saved it meanwhile, or deleted it and made another under its number.
#include "core/mForm.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/NextRow.h"
#include "documents/DocumentFault.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The column of every versioned header.
inline const QString kVersionColumn = QStringLiteral("docversion");

// "docversion = <a stamp>": the assignment an update of the header adds (inside the save's
// transaction).
inline QString nextVersionAssignment(Connection& conn) {
    return kVersionColumn + QStringLiteral(" = ") + conn.versionStamp();
}

// The version's column and its value among a new row's: the stamp of the save.
inline void addVersionColumn(Connection& conn, QStringList& columns, QStringList& values) {
    columns << kVersionColumn;
    values << conn.versionStamp();
}

// The refusal of a save, a delete or a cancel (`act`) of what a workstation showed, `subject`,
// that another workstation changed since, naming the user of that save (another user when
// none is known), and asking for it again in `again`.
inline DocumentFault changedSinceShownText(const QString& subject, const QVariant& savedBy, ShownAct act,
                                           const QString& again) {
    QString who = textFromDb(savedBy).trimmed();
    if (who.isEmpty()) who = QStringLiteral("ผู้ใช้อื่น");
    const QString before = act == ShownAct::Delete   ? QStringLiteral("ก่อนลบ..")
                           : act == ShownAct::Cancel ? QStringLiteral("ก่อนยกเลิก..")
                                                     : QStringLiteral("ก่อนบันทึกการแก้ไข..");
    DocumentFault f;
    f.message = QStringLiteral("%1 ถูกแก้ไขโดย %2 หลังจากที่เปิดขึ้นมาแล้ว\r\n%3 %4").arg(subject, who, again, before);
    f.warning = true;
    return f;
}

// The same of a document (`subject` "เอกสารเลขที่ ..."): to be opened again.
inline DocumentFault staleRefusal(const QString& subject, const QVariant& savedBy, ShownAct act) {
    return changedSinceShownText(subject, savedBy, act, QStringLiteral("โปรดเปิดเอกสารนี้ใหม่อีกครั้ง"));
}

// The same of a record a record form showed, the master or settings row and the rows beside
// it, named by its key ("ข้อมูลรายการ K1, SAV"), or as the data shown where the form's
// table is its one row: to be read again.
inline DocumentFault staleRecordRefusal(const QStringList& key, const QVariant& savedBy, ShownAct act) {
    const QString subject =
        key.isEmpty() ? QStringLiteral("ข้อมูลที่แสดงอยู่") : QStringLiteral("ข้อมูลรายการ ") + key.join(QStringLiteral(", "));
    return changedSinceShownText(subject, savedBy, act, QStringLiteral("โปรดเรียกข้อมูลใหม่อีกครั้ง"));
}

// The same of the document numbered `docno`.
inline DocumentFault changedByAnother(const QString& docno, const QVariant& savedBy = QVariant(),
                                      ShownAct act = ShownAct::Save) {
    return staleRefusal(QStringLiteral("เอกสารเลขที่ ") + docno.trimmed(), savedBy, act);
}

// The refusal of a new document's save that met another workstation's save of the same
// numbers at the same moment (nothing was written: the typed document stays to save again),
// as a wait past its limit is told.
inline DocumentFault savedMeanwhileByAnother() {
    DocumentFault f;
    f.message = DbLockTimeout::text();
    f.warning = true;
    return f;
}

// The users whose employee record a save stored (tb_sys_user.empid), as their sessions are
// named; empty where none is known or the users cannot be read
// (a lost session is thrown).
inline QStringList usersOfEmployee(Connection& conn, const QString& empid) {
    QStringList users;
    try {
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT DISTINCT userid FROM tb_sys_user WHERE empid = ? ORDER BY userid"), {empid});
        while (nextRow(q))
            if (const QString u = textFromDb(q.value(0)).trimmed(); !u.isEmpty()) users << u;
    } catch (const DbConnectionLost&) {
        throw;
    } catch (const SvError&) {
        return {};  // the refusal stands; it names the employee record alone
    }
    return users;
}

// The saver of a document, from the employee record its save stored (emprec), named as the
// workstations that have the company marked now name their sessions of that employee's users
// ("PC1 (bob CLERK)"), so that two accounts or workstations logged in as one user are told
// apart; the users alone where none of them is in now, the employee record where no user has it.
inline QString savedByNamed(Connection& conn, const QVariant& savedBy) {
    const QString empid = textFromDb(savedBy).trimmed();
    if (empid.isEmpty()) return QString();
    const QStringList users = usersOfEmployee(conn, empid);
    if (users.isEmpty()) return empid;
    QStringList named;
    for (const QString& label : conn.workstationsInUse())
        for (const QString& user : users)
            if (labelNamesUser(label, user)) {
                named << label;
                break;
            }
    named.sort();
    return (named.isEmpty() ? users : named).join(QStringLiteral(" หรือ "));
}

// Refuses a save (or the delete or cancel `act`) over the stored row of the document as
// shown at `shown` when the locked row holds another version, naming the user of the row's
// last save and the workstations in now as that user. A value that carries no version was
// never read from the row, so what it would overwrite is unknown: refused as well.
inline std::optional<DocumentFault> changedSinceShown(Connection& conn, const QString& docno,
                                                      const std::optional<qint64>& shown, const QVariant& stored,
                                                      const QVariant& savedBy, ShownAct act = ShownAct::Save) {
    if (shown && toInteger(stored) == *shown) return std::nullopt;
    return changedByAnother(docno, savedByNamed(conn, savedBy), act);
}
