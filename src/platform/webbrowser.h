// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's default web browser, found as the desktop itself finds it: the application
// the user's MIME associations (mimeapps.list, then the installed applications' caches)
// name for https links, or for http links where none is named for https. The browser is
// started with the page from its desktop entry's Exec line, program and arguments as a
// list; no shell ever reads the page's path.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QUrl;

namespace webbrowser {

// A desktop entry's keys that starting it needs.
struct DesktopEntry {
    QString path; // the .desktop file
    QString exec;
    QString name;
    QString icon;
};

// The entry of the default handler of scheme's links ("https"), from the XDG data and
// config folders of the environment; nothing when none is named or installed.
std::optional<DesktopEntry> schemeHandler(const QString &scheme);

// The program and its arguments that the entry's Exec line gives for opening the file:
// quoting and escapes undone, %f and %F the local path, %u and %U the URL, %i, %c and %k
// the icon, name and entry path, %% a percent sign, the deprecated codes dropped. A line
// without a file or URL code gets the path as its last argument. Nothing when the line
// is empty or cannot be read (an unclosed quote, an unknown field code).
std::optional<QStringList> command(const DesktopEntry &entry, const QUrl &file);

// Starts the default web browser with the local file, detached. False when there is no
// default browser or it could not be started.
bool open(const QUrl &file);

} // namespace webbrowser
