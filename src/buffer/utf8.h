// SPDX-License-Identifier: GPL-3.0-or-later
// A UTF-8 check that can be fed a document in pieces, split anywhere.
#pragma once

#include <cstddef>

class Utf8Validator {
public:
    // False once the bytes so far cannot be UTF-8.
    bool feed(const char *data, std::size_t size);
    // True when everything fed was UTF-8 and no character is left unfinished.
    bool finish() const { return m_valid && m_pending == 0; }

private:
    bool m_valid = true;
    // The state of a character that began in an earlier piece.
    int m_pending = 0; // continuation bytes still expected
    unsigned m_codePoint = 0;
    unsigned m_smallest = 0; // smallest code point for its length (no overlong forms)
};
