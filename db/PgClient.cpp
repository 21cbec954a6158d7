/*
 * Forwards calls in namespace pq to libpq functions found at run time, with the types taken from
 * libpq's header. Each wrapper expands PQ_FORWARD, which keeps the address pqSymbol returns in its
 * own static, so later calls skip the lookup. A lookup that fails throws SvError out of the
 * wrapper.
 */
#include "db/PgClient.h"

#include "core/SvError.h"

#include <dlfcn.h>

namespace {

void* pqSymbol(const char* name) {
    // Never closed, because the wrappers keep addresses inside the library. A failed open is kept
    // too: later lookups throw without trying again.
    static void* const library = dlopen("libpq.so.5", RTLD_NOW | RTLD_GLOBAL);
    void* f = library ? dlsym(library, name) : nullptr;
    // Covers both a library that did not open and a name it lacks. The throw leaves the wrapper's
    // static unset, so its next call looks up again.
    if (!f)
        throw SvError(-2147217900, QStringLiteral("libpq: ") + QString::fromLocal8Bit(dlerror()),
                      QStringLiteral("PGSQL"));
    return f;
}

}  // namespace

// Each function looks its libpq counterpart up once.
#define PQ_FORWARD(name, ...)                                                   \
    static const auto f = reinterpret_cast<decltype(&::name)>(pqSymbol(#name)); \
    return f(__VA_ARGS__);

namespace pq {

PGresult* exec(PGconn* conn, const char* sql){PQ_FORWARD(PQexec, conn, sql)} ExecStatusType
    resultStatus(const PGresult* result) {
    PQ_FORWARD(PQresultStatus, result)
}
char* resultErrorMessage(const PGresult* result) { PQ_FORWARD(PQresultErrorMessage, result) }
char* resultErrorField(const PGresult* result, int field) { PQ_FORWARD(PQresultErrorField, result, field) }
void clear(PGresult* result){PQ_FORWARD(PQclear, result)} PGresult* getResult(PGconn* conn) {
    PQ_FORWARD(PQgetResult, conn)
}
int getCopyData(PGconn* conn, char** buffer, int async) { PQ_FORWARD(PQgetCopyData, conn, buffer, async) }
int putCopyData(PGconn* conn, const char* buffer, int bytes) { PQ_FORWARD(PQputCopyData, conn, buffer, bytes) }
int putCopyEnd(PGconn* conn, const char* errorMessage) { PQ_FORWARD(PQputCopyEnd, conn, errorMessage) }
char* errorMessage(const PGconn* conn){PQ_FORWARD(PQerrorMessage, conn)} ConnStatusType status(const PGconn* conn) {
    PQ_FORWARD(PQstatus, conn)
}
int backendPid(const PGconn* conn) { PQ_FORWARD(PQbackendPID, conn) }
// Releases the row buffers getCopyData hands out.
void freemem(void* p){PQ_FORWARD(PQfreemem, p)} PGcancel* getCancel(PGconn* conn) { PQ_FORWARD(PQgetCancel, conn) }
int cancel(PGcancel* cancel, char* errorBuffer, int size) { PQ_FORWARD(PQcancel, cancel, errorBuffer, size) }
void freeCancel(PGcancel* cancel) { PQ_FORWARD(PQfreeCancel, cancel) }

}  // namespace pq
