// SPDX-License-Identifier: GPL-3.0-or-later
// Running tidy over a page's bytes and writing down what it reports, in plain C++ with no
// Qt: the check helper program (app/checkhelper.cpp) runs this in a process of its own,
// and htmlcheck reads what it writes.
//
// The report is a sequence of records, one for each message tidy gives:
//     <level> <line> <column> <length>\n<length bytes of the message>\n
// the level being tidy's TidyReportLevel and the numbers in decimal.
#pragma once

#include <string>
#include <string_view>

namespace tidyreport {

// Every message tidy gives about the bytes, in the order it gives them. utf8 says how the
// bytes are encoded; otherwise they are Latin-1. Nothing is written anywhere else.
std::string run(std::string_view bytes, bool utf8);

} // namespace tidyreport
