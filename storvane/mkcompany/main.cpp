/*
 * Hands the command line and environment to cMkCompany::run(), then prints its two texts to
 * standard output and standard error and returns its code as the exit status.
 */
#include "storvane/cMkCompany.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sumvera-mkcompany"));
    QString out;
    QString err;
    const int code =
        cMkCompany::run(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(), &out, &err);
    if (!out.isEmpty()) std::fprintf(stdout, "%s\n", out.toUtf8().constData());
    if (!err.isEmpty()) std::fprintf(stderr, "sumvera-mkcompany: %s\n", err.toUtf8().constData());
    return code;
}
