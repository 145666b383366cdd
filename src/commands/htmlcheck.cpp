// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/htmlcheck.h"

#include "commands/tidyreport.h"

#include <QCoreApplication>
#include <QDir>

#include <tidy/tidyenum.h>

#include <algorithm>
#include <charconv>

namespace htmlcheck {

namespace {

// Turns the text report that tidyreport writes into a sorted list of findings. check runs tidy in
// this process and passes the report to findingsIn, which also serves for a report written by the
// helper program. findingsIn reads record by record, each helper function moving a view along the
// bytes, and gives up on the whole report at the first record that does not fit.
QString severityName(int level)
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
        // An empty name marks a level that findingsIn leaves out of the list.
        return {};
    }
}

// Tidy writes "line 3 column 9 - Error: " before the message; the list has columns for it.
QString withoutPlace(QByteArrayView text)
{
    QByteArrayView rest = text;
    auto take = [&rest](QByteArrayView word) {
        if (!rest.startsWith(word))
            return false;
        rest = rest.sliced(word.size());
        return true;
    };
    auto takeWhile = [&rest](auto is) {
        qsizetype n = 0;
        while (n < rest.size() && is(rest.at(n)))
            ++n;
        rest = rest.sliced(n);
        return n > 0;
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const bool place = take("line ") && takeWhile(digit) && take(" column ") && takeWhile(digit) &&
                       take(" - ") && takeWhile(letter) && take(": ");
    return QString::fromUtf8(place ? rest : text);
}

// The decimal number at the start of rest, up to the separator, which is passed too.
std::optional<qint64> number(QByteArrayView &rest, char separator)
{
    qint64 value = 0;
    const auto [end, error] = std::from_chars(rest.cbegin(), rest.cend(), value);
    // The separator must really be there, so a number cut off at the end of the report is refused.
    // From "12 7 " with a space, 12 is returned and "7 " is left; on failure rest does not move.
    if (error != std::errc() || end == rest.cbegin() || end == rest.cend() || *end != separator ||
        value < 0)
        return std::nullopt;
    rest = rest.sliced(end - rest.cbegin() + 1);
    return value;
}

} // namespace

QList<Finding> check(const QByteArray &bytes, bool utf8)
{
    const std::string report =
        tidyreport::run(std::string_view(bytes.constData(), size_t(bytes.size())), utf8);
    return findingsIn(QByteArrayView(report.data(), qsizetype(report.size())))
        .value_or(QList<Finding>());
}

std::optional<QList<Finding>> findingsIn(QByteArrayView report)
{
    QList<Finding> findings;
    QByteArrayView rest = report;
    while (!rest.isEmpty()) {
        const std::optional<qint64> level = number(rest, ' ');
        const std::optional<qint64> line = level ? number(rest, ' ') : std::nullopt;
        const std::optional<qint64> column = line ? number(rest, ' ') : std::nullopt;
        const std::optional<qint64> length = column ? number(rest, '\n') : std::nullopt;
        // The message is taken by its length, so it may hold line breaks itself. A length of 5
        // needs at least 6 bytes left, the sixth being the closing line break.
        if (!length || *length >= rest.size() || rest.at(*length) != '\n')
            return std::nullopt;
        const QString severity = severityName(int(*level));
        // Summaries and notes about tidy itself name no place in the text.
        if (!severity.isEmpty() && *line > 0)
            findings.append({*line, *column, severity, withoutPlace(rest.first(*length))});
        rest = rest.sliced(*length + 1);
    }
    // Stable, so findings at the same place keep the order tidy gave them.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return findings;
}

QString helperPath()
{
    // A program in /usr/bin gives /usr/lib/tapestrel/tapestrel-check.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/tapestrel/tapestrel-check"));
}

} // namespace htmlcheck
