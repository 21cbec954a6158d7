/*
 * Sorts a caught exception into plain text for the user or the error window, at once or from a
 * zero timer. Both ways go through plainFailureText, whose empty result means the error window,
 * and both drop DbCancelled first.
 */
#include "session/ShownFailure.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mUtil.h"

#include <QTimer>

QString plainFailureText(const std::exception& failure, DbWork work) {
    // The database's own told by the work it stopped (a full disk is a UserFault as well).
    if (const QString told = toldText(failure, work); !told.isEmpty()) return told;
    if (const auto* told = dynamic_cast<const UserFault*>(&failure)) return told->description();
    return QString();
}

bool showFailure(const QString& procedure, const std::exception& failure, DbWork work) {
    // A cancel returns true as well, so false means just that the error window was used.
    if (dynamic_cast<const DbCancelled*>(&failure)) return true;
    const QString plain = plainFailureText(failure, work);
    if (plain.isEmpty()) {
        us_show_error(procedure, failure);
        return false;
    }
    MsgBox(plain, MsgStyle::OkOnly + MsgStyle::Exclamation, kAppTitle);
    return true;
}

void showFailureLater(QObject* context, const QString& procedure, const std::exception& failure, DbWork work) {
    if (dynamic_cast<const DbCancelled*>(&failure)) return;
    QString text;
    // The exception may be gone when the timer fires, so its words are copied now and the lambda
    // holds only strings.
    if (const auto* e = dynamic_cast<const SvError*>(&failure))
        text = e->description();
    else
        text = QString::fromLocal8Bit(failure.what());
    QTimer::singleShot(0, context, [procedure, plain = plainFailureText(failure, work), text] {
        if (plain.isEmpty())
            us_show_error(procedure, QVariant(text));
        else
            MsgBox(plain, MsgStyle::OkOnly + MsgStyle::Exclamation, kAppTitle);
    });
}
