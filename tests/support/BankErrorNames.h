/*
 * Prints a BankError by its enumerator name, so gtest failure messages show names rather than
 * numbers. gtest finds this operator by argument-dependent lookup in the enum's namespace.
 */
#pragma once

#include "banks/model/BankError.h"

#include <ostream>

namespace quenvar
{
// A bank error by its name, for test failure messages (gtest finds this
// through the enum's namespace).
inline std::ostream& operator<< (std::ostream& out, BankError error)
{
    switch (error)
    {
        case BankError::none:
            return out << "none";
        case BankError::cannotRead:
            return out << "cannotRead";
        case BankError::notSoundFont:
            return out << "notSoundFont";
        case BankError::missingChunks:
            return out << "missingChunks";
        case BankError::corruptHeaders:
            return out << "corruptHeaders";
        case BankError::corruptZones:
            return out << "corruptZones";
        case BankError::noPresets:
            return out << "noPresets";
        case BankError::folderWithoutSfz:
            return out << "folderWithoutSfz";
        case BankError::noPlayableRegion:
            return out << "noPlayableRegion";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an int; it is
    // printed as its number.
    return out << "BankError " << (int) error;
}
} // namespace quenvar
