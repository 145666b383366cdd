// SPDX-License-Identifier: GPL-3.0-or-later
// The help window of About > Help: a short guide to every button, menu item and dialog, and
// to what a saved file holds. It stays open beside the main window while the user works.
#pragma once

#include <QDialog>

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent);

    // Shows the help for the main window parent, or brings its open help to the front.
    static HelpWindow *showFor(QWidget *parent);

    // Sizes and places the window inside the screen's free area (in device-independent
    // pixels), title bar and frame included, so its Close button is always on the screen.
    void fitInto(const QRect &available);

    // The guide, as HTML: resources/help/help.html, built into the program.
    static QString contents();
};
