// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: what the user asked for when starting it (the editor, with or
// without a file to open, the help text, the version) or why it cannot start.
#pragma once

#include <QString>
#include <QStringList>

namespace commandline {

inline constexpr char programName[] = "tapestrel";
inline constexpr char programVersion[] = "2.0";

enum class Action { Start, PrintHelp, PrintVersion, Refuse };

struct Request {
    Action action = Action::Start;
    // Start: the file to open, as a clean absolute path; empty to start with no file.
    QString file;
    // PrintHelp and PrintVersion: the text for standard output. Refuse: the message for
    // standard error.
    QString text;
};

// arguments as QCoreApplication::arguments() gives them, the program itself first and the
// toolkit's own options already taken out; a relative FILE is taken from workingDirectory.
Request parse(const QStringList &arguments, const QString &workingDirectory);

} // namespace commandline
