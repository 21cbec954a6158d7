#pragma once
// The inventory options (the one row of tb_ic_constant), read once when created.
#include <QString>
#include <QtGlobal>

class Connection;

class cIcConstant {
public:
    // Reads the row on the shared connection. A failed query, or a digit count that is
    // negative or beyond 16 bits, throws SvError to the creator. Without a row every
    // option is off, the digit counts are 0 and both masks are empty.
    cIcConstant();
    explicit cIcConstant(Connection& conn);

    qint16 pricedigit() const { return m_pricedigit; }          // decimals of prices
    qint16 qtydigit() const { return m_qtydigit; }              // decimals of quantities
    QString priceformat() const { return m_priceformat; }       // "#,##0." and pricedigit zeros
    QString qtyformat() const { return m_qtyformat; }           // "#,##0." and qtydigit zeros
    bool splitewarehouse() const { return m_splitewarehouse; }  // stock is held per store
    bool setstore() const { return m_setstore; }                // every line needs a store
    bool storeini() const { return m_storeini; }                // a line's store starts as the default
    QString storedefault() const { return m_storedefault; }     // code of the default store

private:
    void load(Connection& conn);

    qint16 m_pricedigit = 0;
    qint16 m_qtydigit = 0;
    QString m_priceformat;
    QString m_qtyformat;
    bool m_splitewarehouse = false;
    bool m_setstore = false;
    bool m_storeini = false;
    QString m_storedefault;
};
