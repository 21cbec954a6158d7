#pragma once
// With TZ unset, the C library looks at /etc/localtime again at every local-time conversion
// (each date or time a database driver reads); naming the same zone once keeps the zone and
// drops those looks. A TZ already set is left as it is.
void nameLocalTimeZone();
