#pragma once
// The side ("DR"/"CR") and amount variable ("C1".."C8") cells of the posting templates
// accept what the user types with either keyboard layout active: the Latin letters in
// either case, or the characters the same keys give on the Thai (Kedmanee) layout, all
// without Shift or all with it. The key map is kept here and nowhere else.
#include <QString>
#include <QStringList>

// The characters the Thai layout gives for a Latin key sequence ("dr", unshifted; "DR",
// shifted: the upper-case letter stands for the same key with Shift, as do the shifted
// digit-row symbols). Empty when a key is not in the map.
QString thaiKeys(const QString& latinKeys);

// The texts accepted for a code: its lower and upper case and the Thai layout's
// unshifted and shifted forms ("dr", "DR", "กพ", "ฏฑ" for "DR").
QStringList acceptedForms(const QString& code);

// The typed text, trimmed, matched exactly against the accepted forms; empty text when
// nothing matches ("Dr" and "D" included).
QString uf_check_drcr(const QString& typed);
QString uf_check_varid(const QString& typed);
