// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, object name MainForm: owns the document buffer, the status hint, the
// menus and picture buttons, lays itself out once against the screen, and routes every
// menu item and button to its command.
#pragma once

#include <QMainWindow>

class DocumentBuffer;
class DocumentFiles;
class Platform;
class PictureButton;
class Panel3D;
class QLabel;
class QMenu;
class QAction;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Platform &platform, QWidget *parent = nullptr);

    DocumentBuffer *text1() const { return m_text1; }
    QLabel *label1() const { return m_label1; }
    DocumentFiles *files() const { return m_files; }
    Platform &platform() const { return m_platform; }

    // Applies the one-time layout for a screen of the given size in twips. Called once
    // when the window loads; tests call it with other screen sizes.
    void applyLayout(double W, double H);

    // Runs Exit: asks, and ends the program on any answer but No.
    void exitCommand();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void buildMenus();
    void bindButtons();
    void setHint(const QString &hint);
    PictureButton *button(const QString &name) const;

    template <class Window> void showDialog();

    Platform &m_platform;
    QWidget *m_surface = nullptr;
    DocumentBuffer *m_text1 = nullptr;
    QLabel *m_label1 = nullptr;
    Panel3D *m_panel = nullptr;
    DocumentFiles *m_files = nullptr;
    bool m_exitConfirmed = false;
};
