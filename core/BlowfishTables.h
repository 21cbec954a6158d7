#pragma once
// The initial P and S words of the Blowfish cipher, in published order.
#include <QtGlobal>

#include <array>
#include <cstddef>

namespace BlowfishTables {
inline constexpr std::size_t kPWords = 18;
inline constexpr std::size_t kSWords = 1024;
extern const std::array<quint32, kPWords> kPiP;
extern const std::array<quint32, kSWords> kPiS;
}  // namespace BlowfishTables
