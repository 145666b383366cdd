// SPDX-License-Identifier: GPL-3.0-or-later
// What the test programs of the file commands share: the texts they expect, the edited
// document most cases start from, and the main window shown on the scripted platform.
#pragma once

#include "fakeplatform.h"
#include "fileio/fileio.h"
#include "fixtures.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace filecommands {

// What a row of the state table expects of the buffer and of the caption afterwards: as
// before, emptied (the caption Untitled), the file chosen in the dialog (its bytes, its
// path), or the window closed.
enum class After { Same, Emptied, ChosenFile, Ended };

inline const QString prefix = QStringLiteral("HTML Tapestrel 2.0 - ");
inline const QString untitledCaption = QStringLiteral("HTML Tapestrel 2.0 - Untitled");
inline const QString openError = QStringLiteral(
    "Error encountered while trying to open file.  File could be too large or not a text file.");
inline const QString writeWarning =
    QStringLiteral("Error occurred trying to close file, please retry.");
inline const QString typeList =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|HTML Files (*.htm)|*.htm");

inline const char everyKind[] = "<H1>CR LF</H1>\r\nLF\nCR\rNUL\0 \xff\xfe\xc3\x28 no line end";
inline const QByteArray everyKindOfByte(everyKind, sizeof everyKind - 1);
inline const QByteArray tail = "\r\n\r\n" + fileio::generatorNotice() + "\r\n";

using fixtures::readFile;
using fixtures::writeFile;

inline QString describe(const QList<MessageRequest> &messages)
{
    QStringList out;
    for (const MessageRequest &m : messages)
        out << QStringLiteral("[%1|%2|%3|%4]")
                   .arg(m.text, m.title)
                   .arg(m.buttons == MessageButtons::YesNo ? "YesNo" : "Ok")
                   .arg(m.icon == MessageIcon::Exclamation ? "!" : "-");
    return out.join(QLatin1Char(' '));
}

inline QString question(const QString &text)
{
    return QStringLiteral("[%1|Tapestrel|YesNo|-]").arg(text);
}

inline QString warning(const QString &text, const QString &title = QStringLiteral("Tapestrel"))
{
    return QStringLiteral("[%1|%2|Ok|!]").arg(text, title);
}

// The main window on the scripted platform, shown and active so the focus can be seen.
struct Editor : fixtures::ScriptedEditor {
    Editor() { QVERIFY(showActive()); }
    // Puts the focus on a widget that no file command gives it to.
    QWidget *focusElsewhere()
    {
        return focusOn(QStringLiteral("Command3D9"), Qt::OtherFocusReason);
    }
};

// A fresh temporary folder for each case, and an editor that has opened a.htm in it and
// then changed its text.
class Folder {
protected:
    void makeFolder() { m_dir = std::make_unique<QTemporaryDir>(); }
    void removeFolder() { m_dir.reset(); }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<Editor> editedDocument()
    {
        auto editor = std::make_unique<Editor>();
        if (!writeFile(path(QStringLiteral("a.htm")), "file A\r\n"))
            return nullptr;
        editor->open(path(QStringLiteral("a.htm")));
        editor->edit("unsaved");
        editor->platform.messages.clear();
        editor->platform.fileDialogs.clear();
        return editor;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace filecommands
