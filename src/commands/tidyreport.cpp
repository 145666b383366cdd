// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/tidyreport.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <memory>
#include <type_traits>

namespace tidyreport {

namespace {

Bool TIDY_CALL record(TidyDoc doc, TidyReportLevel level, uint line, uint column, ctmbstr text)
{
    auto *report = static_cast<std::string *>(tidyGetAppData(doc));
    const std::string_view message(text ? text : "");
    report->append(std::to_string(int(level)) + ' ' + std::to_string(line) + ' ' +
                   std::to_string(column) + ' ' + std::to_string(message.size()) + '\n');
    report->append(message);
    report->push_back('\n');
    // Nothing goes to tidy's own output.
    return no;
}

} // namespace

std::string run(std::string_view bytes, bool utf8)
{
    std::string report;
    std::unique_ptr<std::remove_pointer_t<TidyDoc>, void (*)(TidyDoc)> doc(
        tidyCreate(), [](TidyDoc d) { tidyRelease(d); });
    tidySetAppData(doc.get(), &report);
    tidySetReportFilter(doc.get(), record);
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc.get(), &errors);
    tidyOptSetBool(doc.get(), TidyShowWarnings, yes);
    tidyOptSetBool(doc.get(), TidyShowInfo, no);
    tidyOptSetBool(doc.get(), TidyQuiet, yes);
    // Every finding, not just the first few.
    tidyOptSetInt(doc.get(), TidyShowErrors, 1000000);
    tidySetCharEncoding(doc.get(), utf8 ? "utf8" : "latin1");

    // Tidy reads the bytes where they are; it does not change them.
    TidyBuffer input;
    tidyBufInit(&input);
    tidyBufAttach(&input, reinterpret_cast<byte *>(const_cast<char *>(bytes.data())),
                  static_cast<uint>(bytes.size()));
    if (tidyParseBuffer(doc.get(), &input) < 0) {
        // Only a document or buffer that is no such thing gives a negative result; both
        // are made above. 0 to 2 is the worst level found, which the report tells already.
    }
    tidyBufDetach(&input);
    tidyBufFree(&errors);
    return report;
}

} // namespace tidyreport
