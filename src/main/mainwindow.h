// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, object name MainForm: owns the document buffer, the status hint, the
// menus and picture buttons, lays itself out once against the screen, and makes one QAction
// for each command of the command table, which its menu item, button and context menu entry
// trigger.
#pragma once

#include <QHash>
#include <QMainWindow>

class DocumentBuffer;
class DocumentFiles;
class EditorAids;
enum class Aid;
class Platform;
struct Command;
class Panel3D;
class QLabel;
class QAction;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Platform &platform, QWidget *parent = nullptr);

    DocumentBuffer *buffer() const { return m_text; }
    QLabel *hintLabel() const { return m_hint; }
    DocumentFiles *files() const { return m_files; }
    Platform &platform() const { return m_platform; }
    // The text box's aids, as the settings file last kept them.
    EditorAids *aids() const { return m_aids; }
    // Turns an aid on or off and keeps the choice in the settings file.
    void setAid(Aid aid, bool on);

    // Applies the one-time layout for a screen of the given size in twips. Called once
    // when the window loads; tests call it with other screen sizes.
    void applyLayout(double W, double H);

    // The QAction of the command table's row; nullptr for a row that runs nothing.
    QAction *action(const Command &command) const { return m_actions.value(&command); }

    // Exit: asks, and ends the program on any answer but No.
    void confirmAndExit();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void buildCommands();
    void setHint(const QString &hint);

    Platform &m_platform;
    QWidget *m_surface = nullptr;
    DocumentBuffer *m_text = nullptr;
    QLabel *m_hint = nullptr;
    Panel3D *m_panel = nullptr;
    DocumentFiles *m_files = nullptr;
    EditorAids *m_aids = nullptr;
    QHash<const Command *, QAction *> m_actions;
    bool m_exitConfirmed = false;
};
