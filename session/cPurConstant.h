#pragma once
// The purchase options (the one row of tb_pur_constant), read once when created.
#include "session/LineOptions.h"

class Connection;

class cPurConstant : public LineOptions {
public:
    // Reads the row on the shared connection. A failed query throws SvError to the
    // creator. Without a row every option is off and storedefault is empty.
    cPurConstant();
    explicit cPurConstant(Connection& conn);

private:
    void load(Connection& conn);
};
