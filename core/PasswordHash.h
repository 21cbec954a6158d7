#pragma once
// User and manager passwords are kept as salted Argon2id hashes in libsodium's
// text form ("$argon2id$v=19$m=...,t=...,p=1$salt$hash").
#include <QString>

#include <functional>

// A fresh hash of the password (UTF-8), with a new random salt each call.
// Throws SvError when the hash cannot be made (libsodium unusable, out of memory).
QString makePassword(const QString& plain);

// True when plain is the password of the stored hash text. False for an empty,
// damaged or foreign stored text; never throws.
bool verifyPassword(const QString& stored, const QString& plain) noexcept;

// True when the stored text is a password hash of ours (Argon2id in libsodium's text form),
// whatever its cost settings; never throws.
bool isPasswordHash(const QString& stored) noexcept;

// A hash of a random password, made once per run with the same cost as every stored
// hash: checked in place of a user that does not exist, so that an unknown user id
// takes as long to refuse as a wrong password. Empty when hashing is not available.
const QString& dummyPasswordHash();

// A password check as the log-ins run it: verifyPassword, or a stand-in that watches it.
using PasswordCheck = std::function<bool(const QString& stored, const QString& plain)>;
