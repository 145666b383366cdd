// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the main window, as a file manager drags them: a drag of exactly one
// local file is taken anywhere on the window, the text box included, and the file is opened
// as Open would open its path. Every other drag (text above all) goes where it went before.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;

class FileDrop : public QObject {
    Q_OBJECT
public:
    // Watches window and textViewport; open receives the dropped file's path.
    FileDrop(QWidget *window, QWidget *textViewport, std::function<void(const QString &)> open);

    // The path of the one local file that data carries; empty when it carries none, more
    // than one, or anything that is not a local file.
    static QString singleLocalFile(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    std::function<void(const QString &)> m_open;
};
