/*
 * Gives each cipher failure its own localized sentence, all under one context string.
 */
#include "services/AESError.h"

#include "platform/Localized.h"

QString localizedDescription(AESError code)
{
    switch (code) {
    case AESError::invalidKeySize:
        return localized("The cipher key does not have the required length.", "Document cipher error");
    case AESError::generateRandomIVFailed:
        return localized("No random data could be drawn to encrypt the file.", "Document cipher error");
    case AESError::encryptionFailed:
        return localized("The file could not be encrypted.", "Document cipher error");
    case AESError::decryptionFailed:
        return localized("The file could not be decrypted.", "Document cipher error");
    case AESError::dataToStringFailed:
        return localized("The decrypted file does not hold valid text.", "Document cipher error");
    }
    // The switch has no default, so compilers can warn when a new code lacks its sentence; only a
    // value outside the enumerators gets here.
    return localized("The file could not be decrypted.", "Document cipher error");
}
