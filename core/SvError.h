#pragma once
// A failure passed to the caller's own trap, with the classic failure numbers that
// callers test (5 invalid call or argument, 6 overflow, 13 type mismatch, 52 bad file name).
#include <QString>

#include <stdexcept>

class SvError : public std::runtime_error {
public:
    enum : int { InvalidCall = 5, Overflow = 6, TypeMismatch = 13, BadFileName = 52 };

    SvError(int number, const QString& description, const QString& source = QString())
        : std::runtime_error(description.toStdString()),
          m_number(number),
          m_description(description),
          m_source(source) {}

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// A failure whose description tells the user in Thai what happened and what to do (a file
// that cannot be written, say): shown as it stands, never as a fault of the program.
class UserFault : public SvError {
public:
    using SvError::SvError;
};
