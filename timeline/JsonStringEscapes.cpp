/*
 * Reads the escapes and multi-byte characters of a JSON string without keeping any state. Neither
 * function moves a position itself: the caller goes on from the returned pointer or adds the
 * returned length, and null or 0 tells it to stop.
 */
#include "timeline/JsonStringEscapes.h"

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        // Four hex digits end at U+FFFF, so three bytes are enough: U+20AC becomes E2 82 AC.
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

const char* jsonstring::readEscape(const char* at, const char* end, std::string* out)
{
    if (at == end)
        return nullptr;
    char plain = 0;
    switch (*at) {
    case '"':
    case '\\':
    case '/':
        plain = *at;
        break;
    case 'b':
        plain = '\b';
        break;
    case 'f':
        plain = '\f';
        break;
    case 'n':
        plain = '\n';
        break;
    case 'r':
        plain = '\r';
        break;
    case 't':
        plain = '\t';
        break;
    case 'u': {
        // `at` stands on the u, so the u and its four digits need five bytes.
        if (end - at < 5)
            return nullptr;
        unsigned code = 0;
        for (int index = 1; index <= 4; ++index) {
            const int digit = hexValue(at[index]);
            if (digit < 0)
                return nullptr;
            code = code * 16 + unsigned(digit);
        }
        // Surrogate halves are not joined: D83D followed by DE00 is refused at the first half.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
            return nullptr;
        if (out)
            appendUtf8(*out, code);
        return at + 5;
    }
    default:
        return nullptr;
    }
    if (out)
        out->push_back(plain);
    return at + 1;
}

int jsonstring::utf8Length(const unsigned char* at, const unsigned char* end)
{
    const unsigned lead = at[0];
    int length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a lower second byte would be an overlong form; after ED a higher one would be a
        // surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so no byte at or past `end` is read.
    if (end - at < length || at[1] < low || at[1] > high)
        return 0;
    // Keeps the lead's payload bits: for length 3 the mask is 0x0F.
    unsigned code = lead & (0xFFu >> (length + 1));
    for (int index = 1; index < length; ++index) {
        if (at[index] < 0x80 || at[index] > 0xBF)
            return 0;
        code = (code << 6) | (at[index] & 0x3Fu);
    }
    if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE)
        return 0;
    return length;
}
