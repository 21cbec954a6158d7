#pragma once
// Why this account cannot read or write a file of a data folder that the workstations'
// accounts share, in Thai: whose file it is, its group and rights, and what to do.
#include <QString>

// Empty where the account may read (and, with `write`, write) the file, or where the file
// is missing; else the refusal, naming the file's owner. `ownerFix` is what the owner may
// do to share the file ("...เข้าใช้ข้อมูลบริษัทนี้..."); the administrator's fix follows it.
QString fileAccessRefusal(const QString& path, bool write, const QString& ownerFix = QString());
// Why this account cannot write the file, in Thai, naming the file: fileAccessRefusal's
// answer for a file that is there; for one not there yet, or with `madeBeside` for one written
// through files made beside it (an INI file's lock and replacement), the folder that cannot
// take them (missing, not a folder, or its owner, group and rights refusing this account).
// Empty where the account may write it.
QString fileWriteRefusal(const QString& path, bool madeBeside = false);
