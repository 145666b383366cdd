// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/utf8.h"

#include <cstdint>
#include <cstring>

// Decodes UTF-8 a byte at a time, keeping an unfinished character in the members, so that a piece
// may end inside one and the next call goes on with it. A lead byte sets the state, and
// continuation bytes fill in the code point. After a failure, later calls read nothing. A true
// result still allows a character cut short, which finish() catches.
bool Utf8Validator::feed(const char *data, std::size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    while (m_valid && p < end) {
        const unsigned char c = *p++;
        if (m_pending > 0) {
            if ((c & 0xC0) != 0x80) {
                m_valid = false;
                break;
            }
            m_codePoint = (m_codePoint << 6) | (c & 0x3F);
            // The range can be judged only at the last byte: C0 80 decodes to 0, below 0x80, and
            // ED A0 80 to the surrogate 0xD800, so both fail.
            if (--m_pending == 0 && (m_codePoint < m_smallest || m_codePoint > 0x10FFFF ||
                                     (m_codePoint >= 0xD800 && m_codePoint <= 0xDFFF)))
                m_valid = false;
            continue;
        }
        if (c < 0x80) {
            // Runs of ASCII are the common case: thirty-two bytes at a time, then eight.
            while (end - p >= 32) {
                std::uint64_t words[4];
                // Copied because p may stand at any alignment.
                std::memcpy(words, p, sizeof words);
                // A high bit marks a byte outside ASCII; the narrower loops below then find
                // exactly where it stands.
                if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL)
                    break;
                p += 32;
            }
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                if (word & 0x8080808080808080ULL)
                    break;
                p += 8;
            }
            while (p < end && *p < 0x80)
                ++p;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            m_pending = 1;
            m_codePoint = c & 0x1F;
            m_smallest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            m_pending = 2;
            m_codePoint = c & 0x0F;
            m_smallest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            m_pending = 3;
            m_codePoint = c & 0x07;
            m_smallest = 0x10000;
        } else {
            // A continuation byte with no lead byte (80 to BF), or F8 and above.
            m_valid = false;
        }
    }
    return m_valid;
}
