#pragma once
// The libpq calls the program makes itself, loaded at the first call: starting the
// program needs neither libpq nor the libraries it brings.
#include <libpq-fe.h>

namespace pq {

PGresult* exec(PGconn* conn, const char* sql);
ExecStatusType resultStatus(const PGresult* result);
char* resultErrorMessage(const PGresult* result);
char* resultErrorField(const PGresult* result, int field);
void clear(PGresult* result);
PGresult* getResult(PGconn* conn);
int getCopyData(PGconn* conn, char** buffer, int async);
int putCopyData(PGconn* conn, const char* buffer, int bytes);
int putCopyEnd(PGconn* conn, const char* errorMessage);
char* errorMessage(const PGconn* conn);
ConnStatusType status(const PGconn* conn);
int backendPid(const PGconn* conn);
void freemem(void* p);
PGcancel* getCancel(PGconn* conn);
int cancel(PGcancel* cancel, char* errorBuffer, int size);
void freeCancel(PGcancel* cancel);

}  // namespace pq
