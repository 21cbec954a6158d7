/*
 * Shows a reported failure in a modal window, or writes it to stderr and the log when no
 * QApplication exists. The exception overload reduces its failure to text and hands it to the
 * QVariant overload.
 */
#include "core/mUtil.h"

#include "core/SvError.h"
#include "core/frmErrDes.h"

#include <QApplication>

#include <cstdio>

void us_show_error(const QString& procedureName, const QVariant& description) {
    try {
        const QString text = description.toString();
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // No windows in this process: log and tell stderr.
            std::fprintf(stderr, "Err in %s - %s\n", procedureName.toUtf8().constData(), text.toUtf8().constData());
            // A log that fails is let go here; the stderr line is already out by then.
            try {
                frmErrDes::appendToLog(procedureName, text);
            } catch (...) {}
            return;
        }
        frmErrDes window;
        window.setError(procedureName, text);
        window.exec();
    } catch (...) {}
}

void us_show_error(const QString& procedureName, const std::exception& failure) {
    QString text;
    try {
        if (const auto* sv = dynamic_cast<const SvError*>(&failure))
            text = sv->description();
        else
            text = QString::fromLocal8Bit(failure.what());
    } catch (...) {}
    us_show_error(procedureName, QVariant(text));
}
