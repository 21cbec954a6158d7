#pragma once
// The sales options (the one row of tb_sal_constant), read once when created.
#include "session/LineOptions.h"

class Connection;

class cSaleConstant : public LineOptions {
public:
    // Reads the row on the shared connection. A failed query throws SvError to the
    // creator. Without a row every option is off and storedefault is empty.
    cSaleConstant();
    explicit cSaleConstant(Connection& conn);

    bool docnosimilar() const { return m_docnosimilar; }  // tax-invoice number follows the document number

private:
    void load(Connection& conn);

    bool m_docnosimilar = false;
};
