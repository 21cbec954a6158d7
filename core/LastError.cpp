#include "core/LastError.h"

SvLastError& gLastError() {
    static SvLastError record;
    return record;
}
