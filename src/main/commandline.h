// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: what the user asked for when starting it (the editor, with or
// without a file to open, the help text, the version) or why it cannot start. It is read
// before the toolkit opens its display, so that answering --help, --version or a mistake
// never needs one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "version.h"

namespace commandline {

inline constexpr char programName[] = "tapestrel";
inline constexpr char programVersion[] = TAPESTREL_VERSION;

enum class Action { Start, PrintHelp, PrintHelpAll, PrintVersion, Recover, Refuse };

// One of the program's own options. Adding an option is one row in `options` (commandline.cpp)
// with the action it asks for; the help text and the parsing both come from that table.
struct Option {
    char shortName;          // '\0' when the option has no short form
    const char *longName;    // without the leading "--"
    const char *valueName;   // nullptr when the option takes no value
    const char *description; // one line for --help
    Action action;           // the first option set, in table order, decides the action
};

struct Request {
    Action action = Action::Start;
    // Start: the file to open, as a clean absolute path; empty to start with no file.
    QString file;
    // PrintHelp, PrintHelpAll and PrintVersion: the text for standard output. Refuse: the
    // message for standard error.
    QString text;
    // Start: the positions in the arguments of the toolkit's own options (-platform,
    // -style, -session, ...) and their values, in order, for QApplication to read.
    QList<int> toolkitArguments;
    // Recover: empty to list the kept texts; a number N to open the Nth of that list; any
    // other value is a path to open, taken from the working directory.
    QString recover;
};

// Whether the value of --recover is a number (of any size) rather than a path.
bool isKeptTextNumber(const QString &choice);

// The arguments exactly as the program was given them, the program itself first; a relative
// FILE is taken from workingDirectory. Needs no QCoreApplication.
Request parse(const QStringList &arguments, const QString &workingDirectory);

// The texts for --help, --help-all and --version.
QString helpText();
QString helpAllText();
QString versionText();

} // namespace commandline
