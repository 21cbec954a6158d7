#pragma once
// Regional facts the program relies on. Dates are formatted and parsed by the
// program itself, so the short-date pattern is a per-user setting of ours
// (section "Setting", key "ShortDate", default "dd/MM/yyyy").
#include <QString>

inline constexpr int LOCALE_SSHORTDATE = 31;       // short-date pattern
inline constexpr int LOCALE_STIMEFORMAT = 0x1003;  // long time pattern

// Locale id of the workstation (Thai).
int GetSystemDefaultLCID();

// One item of a locale's settings; "" for an item that is not kept.
QString uf_getlocaleinfo(int lcid, int item);

// Whether the short-date pattern is day/month/four-digit year ("DD/MM/YYYY" in any case).
bool uf_check_shortdate();
