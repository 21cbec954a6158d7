#pragma once
// User and manager passwords are kept as salted Argon2id hashes in libsodium's
// text form ("$argon2id$v=19$m=...,t=...,p=1$salt$hash").
#include <QString>

// A fresh hash of the password (UTF-8), with a new random salt each call.
// Throws SvError when the hash cannot be made (libsodium unusable, out of memory).
QString makePassword(const QString& plain);

// True when plain is the password of the stored hash text. False for an empty,
// damaged or foreign stored text; never throws.
bool verifyPassword(const QString& stored, const QString& plain) noexcept;

// True when the stored text is a password hash of ours (Argon2id in libsodium's text form),
// whatever its cost settings; never throws.
bool isPasswordHash(const QString& stored) noexcept;
