// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/htmlcheck.h"

#include <QRegularExpression>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <algorithm>
#include <memory>

namespace htmlcheck {

namespace {

QString severityName(TidyReportLevel level)
{
    switch (level) {
    case TidyInfo:
        return QStringLiteral("Info");
    case TidyWarning:
        return QStringLiteral("Warning");
    case TidyAccess:
        return QStringLiteral("Access");
    case TidyError:
        return QStringLiteral("Error");
    case TidyBadDocument:
    case TidyFatal:
        return QStringLiteral("Fatal");
    default:
        return {};
    }
}

// Tidy writes "line 3 column 9 - Error: " before the message; the list has columns for it.
QString withoutPlace(const QString &text)
{
    static const QRegularExpression place(QStringLiteral("^line \\d+ column \\d+ - [A-Za-z]+: "));
    return QString(text).remove(place);
}

Bool TIDY_CALL collect(TidyDoc doc, TidyReportLevel level, uint line, uint column, ctmbstr text)
{
    auto *findings = static_cast<QList<Finding> *>(tidyGetAppData(doc));
    const QString severity = severityName(level);
    // Summaries and notes about tidy itself name no place in the text.
    if (!severity.isEmpty() && line > 0)
        findings->append({line, column, severity, withoutPlace(QString::fromUtf8(text))});
    // Nothing is written anywhere else.
    return no;
}

} // namespace

QList<Finding> check(const QByteArray &bytes, bool utf8)
{
    QList<Finding> findings;
    std::unique_ptr<std::remove_pointer_t<TidyDoc>, void (*)(TidyDoc)> doc(
        tidyCreate(), [](TidyDoc d) { tidyRelease(d); });
    tidySetAppData(doc.get(), &findings);
    tidySetReportFilter(doc.get(), collect);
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
    tidyBufAttach(&input, reinterpret_cast<byte *>(const_cast<char *>(bytes.constData())),
                  static_cast<uint>(bytes.size()));
    tidyParseBuffer(doc.get(), &input);
    tidyBufDetach(&input);
    tidyBufFree(&errors);
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return findings;
}

} // namespace htmlcheck
