// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/webbrowser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// The folders of one kind, the user's own first, as the XDG base directory rules give them.
QStringList baseFolders(const char *homeVariable, const QString &homeDefault,
                        const char *dirsVariable, const QString &dirsDefault)
{
    // An unset variable and an empty one read the same here, and both give way to the default.
    QString home = qEnvironmentVariable(homeVariable);
    if (home.isEmpty())
        home = QDir::homePath() + homeDefault;
    QStringList folders{home};
    QString dirs = qEnvironmentVariable(dirsVariable);
    if (dirs.isEmpty())
        dirs = dirsDefault;
    // The order is the order of precedence. A folder named twice keeps its first place and is
    // searched once.
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!folders.contains(dir))
            folders << dir;
    return folders;
}

QStringList dataFolders()
{
    return baseFolders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                       QStringLiteral("/usr/local/share:/usr/share"));
}

QStringList configFolders()
{
    return baseFolders("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS",
                       QStringLiteral("/etc/xdg"));
}

// The lines of one group of an ini-style file as key and value, the values as written: the
// desktop entry rules differ from QSettings', so the file is read here.
QList<std::pair<QString, QString>> group(const QString &path, const QString &name)
{
    // A file that cannot be opened gives an empty list, so callers pass paths without asking first
    // whether they exist.
    QList<std::pair<QString, QString>> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QString header = QLatin1Char('[') + name + QLatin1Char(']');
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Any header line decides anew whether the following lines belong to the group; a second
        // header of the same name adds to the same list.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        // Split at the first "=", so a value may contain more of them: "Exec=app --page=%u" gives
        // the key Exec and the value "app --page=%u". Lines without "=" or with nothing before it
        // are passed over.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0)
            entries.append({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return entries;
}

QString value(const QList<std::pair<QString, QString>> &entries, const QString &key)
{
    // The first entry of a key wins. Keys are compared whole, so "Name" does not match a
    // translated "Name[de]". A missing key and an empty value both come back as an empty string.
    for (const auto &[k, v] : entries)
        if (k == key)
            return v;
    return QString();
}

// A string value with the desktop entry escapes undone: \s \n \t \r \\.
QString unescaped(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        // Moving past the escaped character keeps it from being read again: two backslashes and an
        // "n" become one backslash and an "n", not a line end.
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // Kept for the Exec line's own quoting (\" \` \$ inside quotes).
            out += c;
            out += next;
        }
    }
    return out;
}

// The .desktop file of a desktop file ID under applications/, where a "-" in the ID may
// stand for a subfolder.
QString findEntryFile(const QString &folder, const QString &id)
{
    const QString direct = folder + QLatin1Char('/') + id;
    if (QFileInfo(direct).isFile())
        return direct;
    // Each dash is tried as a folder boundary, from the left. For "a-b-c.desktop" that is
    // a/b-c.desktop, then through the recursion a/b/c.desktop, then a-b/c.desktop. The ID gets
    // shorter with each step down, so the recursion ends.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString sub = folder + QLatin1Char('/') + id.left(dash);
        if (QFileInfo(sub).isDir()) {
            const QString found = findEntryFile(sub, id.mid(dash + 1));
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

// The installed application of that ID, the first in the data folders; nothing when it
// is missing, hidden or has nothing to run.
std::optional<webbrowser::DesktopEntry> installed(const QString &id)
{
    if (!id.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    for (const QString &folder : dataFolders()) {
        const QString path = findEntryFile(folder + QStringLiteral("/applications"), id);
        if (path.isEmpty())
            continue;
        // The first file of an ID hides those of the same ID further down.
        const auto keys = group(path, QStringLiteral("Desktop Entry"));
        // This returns instead of going on to the next folder: an entry marked Hidden in the
        // user's own folder thereby switches off the system-wide one of the same ID.
        if (value(keys, QStringLiteral("Hidden")) == QLatin1String("true") ||
            value(keys, QStringLiteral("Type")) != QLatin1String("Application"))
            return std::nullopt;
        // Exec carries two layers of escaping. The one common to string values is undone here; the
        // quoting of arguments is left for command().
        webbrowser::DesktopEntry entry{path, unescaped(value(keys, QStringLiteral("Exec"))),
                                       unescaped(value(keys, QStringLiteral("Name"))),
                                       unescaped(value(keys, QStringLiteral("Icon")))};
        if (entry.exec.isEmpty())
            return std::nullopt;
        return entry;
    }
    return std::nullopt;
}

// The mimeapps.list files, most important first: desktop-specific before general, the
// config folders before the data folders' applications/.
QStringList associationFiles()
{
    // The variable may name several desktops, most specific first. "Ubuntu:GNOME" makes each
    // folder contribute ubuntu-mimeapps.list, gnome-mimeapps.list and then mimeapps.list.
    QStringList desktops;
    for (const QString &d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList files;
    auto add = [&](const QString &folder) {
        for (const QString &d : std::as_const(desktops))
            files << folder + QLatin1Char('/') + d + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    };
    for (const QString &folder : configFolders())
        add(folder);
    for (const QString &folder : dataFolders())
        add(folder + QStringLiteral("/applications"));
    return files;
}

QStringList ids(const QString &list)
{
    QStringList out;
    // These lists usually end in ";", and skipping empty parts keeps that from yielding an empty
    // ID.
    for (const QString &id : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << id.trimmed();
    return out;
}

} // namespace

// Goes through the defaults file by file and ID by ID, and an ID whose application is not
// installed gives way to the next. The associations are tried only when no default can be used.
std::optional<webbrowser::DesktopEntry> webbrowser::schemeHandler(const QString &scheme)
{
    const QString type = QStringLiteral("x-scheme-handler/") + scheme;
    const QStringList files = associationFiles();
    // The defaults the user or the desktop chose.
    for (const QString &file : files)
        for (const QString &id :
             ids(value(group(file, QStringLiteral("Default Applications")), type)))
            if (auto entry = installed(id))
                return entry;
    // Otherwise the applications associated with the scheme, less those taken away.
    QStringList removed;
    QStringList candidates;
    for (const QString &file : files) {
        removed << ids(value(group(file, QStringLiteral("Removed Associations")), type));
        candidates << ids(value(group(file, QStringLiteral("Added Associations")), type));
    }
    // The caches come after the lists' added associations, so an application named in a
    // mimeapps.list is tried before one that merely declares the scheme.
    for (const QString &folder : dataFolders())
        candidates << ids(value(group(folder + QStringLiteral("/applications/mimeinfo.cache"),
                                      QStringLiteral("MIME Cache")),
                                type));
    // Removed associations filter only these candidates; a default returned above is not held
    // against them.
    for (const QString &id : std::as_const(candidates))
        if (!removed.contains(id))
            if (auto entry = installed(id))
                return entry;
    return std::nullopt;
}

// Splits the Exec line into program and arguments itself, as no shell takes part. Each round of
// the outer loop skips a blank or reads one argument. The result is nothing when the line is
// malformed or empty, otherwise a list of at least one element.
std::optional<QStringList> webbrowser::command(const DesktopEntry &entry, const QUrl &file)
{
    const QString path = file.toLocalFile();
    const QString url = QString::fromUtf8(file.toEncoded());
    QStringList args;
    bool gaveFile = false;
    const QString &exec = entry.exec;
    qsizetype i = 0;
    while (i < exec.size()) {
        if (exec.at(i) == QLatin1Char(' ') || exec.at(i) == QLatin1Char('\t')) {
            ++i;
            continue;
        }
        if (exec.at(i) == QLatin1Char('"')) {
            // A quoted argument: \" \` \$ \\ stand for the character; no field codes.
            QString arg;
            // Only the closing quote ends this loop well; reaching the end of the line first means
            // the quote was left open, and the entry is given up.
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                const QChar c = exec.at(i);
                if (c == QLatin1Char('"'))
                    break;
                if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                    QStringLiteral("\"`$\\").contains(exec.at(i + 1)))
                    arg += exec.at(++i);
                else
                    arg += c;
            }
            ++i;
            // Added even when empty, since "" in quotes is a deliberate empty argument.
            args << arg;
            continue;
        }
        // An unquoted argument, with its field codes.
        QString arg;
        QStringList whole; // what %F, %U, %i stand for, as arguments of their own
        // Set by a code that stands for no text, so that an argument made of nothing else vanishes
        // instead of being passed as an empty string.
        bool dropped = false;
        for (; i < exec.size() && exec.at(i) != QLatin1Char(' ') && exec.at(i) != QLatin1Char('\t');
             ++i) {
            const QChar c = exec.at(i);
            // Outside quotes a backslash takes the next character literally, whichever it is: an
            // escaped blank does not end the argument, and an escaped "%" starts no field code.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                arg += exec.at(++i);
                continue;
            }
            if (c != QLatin1Char('%')) {
                arg += c;
                continue;
            }
            if (++i == exec.size())
                return std::nullopt;
            switch (exec.at(i).unicode()) {
            case '%':
                arg += QLatin1Char('%');
                break;
            case 'f':
                // The path goes in after the line has been split, so blanks in it do not break the
                // argument apart.
                arg += path, gaveFile = true;
                break;
            case 'u':
                arg += url, gaveFile = true;
                break;
            case 'F':
                whole << path, gaveFile = true;
                break;
            case 'U':
                whole << url, gaveFile = true;
                break;
            case 'c':
                arg += entry.name;
                break;
            case 'k':
                arg += entry.path;
                break;
            case 'i':
                // With the icon "web" this gives the two arguments --icon and web; without an icon
                // the code leaves nothing.
                if (!entry.icon.isEmpty())
                    whole << QStringLiteral("--icon") << entry.icon;
                dropped = true;
                break;
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                dropped = true;
                break;
            default:
                return std::nullopt;
            }
        }
        if (!whole.isEmpty())
            args << whole;
        else if (!arg.isEmpty() || !dropped)
            args << arg;
    }
    if (args.isEmpty())
        return std::nullopt;
    // A line without a file code still has to be told what to show: "viewer --new" becomes viewer,
    // --new and the path.
    if (!gaveFile)
        args << path;
    return args;
}

bool webbrowser::open(const QUrl &file)
{
    // The https handler comes first; http is tried when that one is missing, has an unusable Exec
    // line or does not start.
    for (const QString &scheme : {QStringLiteral("https"), QStringLiteral("http")}) {
        const std::optional<DesktopEntry> entry = schemeHandler(scheme);
        if (!entry)
            continue;
        std::optional<QStringList> args = command(*entry, file);
        if (!args)
            continue;
        // command() does not return an empty list, so there is a first element to take; what
        // remains are the arguments alone.
        const QString program = args->takeFirst();
        // The program runs on independently of this one. True means that it was started, not that
        // it has shown the page.
        if (QProcess::startDetached(program, *args))
            return true;
    }
    return false;
}
