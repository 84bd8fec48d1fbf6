#pragma once

#include <string>

// The two checks a JSON string's bytes need when they are read in place, without the parser: its escapes and its
// UTF-8. Whatever they refuse is left to the parser, which says why.
namespace jsonstring {

// The escape after a backslash at `at`, its UTF-8 appended to `out` when given: the position after it, or null for
// one left to the parser (any but JSON's own, a surrogate and NUL among them).
const char* readEscape(const char* at, const char* end, std::string* out);

// The length of the well-formed UTF-8 sequence of a character that is no non-character, at a byte above ASCII; 0
// for anything else.
int utf8Length(const unsigned char* at, const unsigned char* end);

} // namespace jsonstring
