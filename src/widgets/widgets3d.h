// SPDX-License-Identifier: GPL-3.0-or-later
// The 3D widget set of the windows: picture buttons, panels, frames, check boxes, option
// buttons and drawn lines, all drawn by the current Qt style.
#pragma once

#include "widgets/twips.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

class QLabel;

// A push button that shows a picture instead of a caption and reports pointer moves.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QString &name, QWidget *parent);
    void setPicture(const QIcon &icon, QSize pictureSize);

signals:
    void pointerMoved();

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
};

// A raised panel with an optional caption; reports pointer moves over its own surface.
class Panel3D : public QFrame {
    Q_OBJECT
public:
    Panel3D(const QString &name, QWidget *parent, const QString &caption = QString());
    QString caption() const;
    void setCaption(const QString &caption);
    // The label that shows the caption; none on a panel made without one.
    QLabel *captionLabel() const { return m_label; }

signals:
    void pointerMoved();

protected:
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QLabel *m_label = nullptr;
};

// A titled group box; its controls are placed relative to its top-left corner.
class Frame3D : public QGroupBox {
    Q_OBJECT
public:
    Frame3D(const QString &name, const QString &caption, QWidget *parent);
};

class Check3D : public QCheckBox {
    Q_OBJECT
public:
    Check3D(const QString &name, const QString &caption, QWidget *parent);
};

class Option3D : public QRadioButton {
    Q_OBJECT
public:
    Option3D(const QString &name, const QString &caption, QWidget *parent);
};

// A straight horizontal or vertical line, one pixel wide, between two points in twips.
class DrawnLine : public QWidget {
    Q_OBJECT
public:
    DrawnLine(const QString &name, const QColor &colour, QWidget *parent);
    void setEnds(double x1, double y1, double x2, double y2);
    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_colour;
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// Light grey (192, 192, 192), the background of every window; dark grey and white edges.
namespace colours {
inline QColor background()
{
    return QColor(192, 192, 192);
}
inline QColor darkGrey()
{
    return QColor(128, 128, 128);
}
inline QColor white()
{
    return QColor(255, 255, 255);
}
} // namespace colours

// The grey look of the editor's own windows, with every colour given: black text on the
// grey surface and on white text boxes, whatever palette the desktop has (a dark or a
// high-contrast one would otherwise put its light text on the forced grey).
QPalette greyPalette();
// Gives a window or panel the light grey background and that palette.
void paintGrey(QWidget *widget);
// Places a control at its twips rectangle inside its container.
void placeTwips(QWidget *widget, double left, double top, double width, double height);
void placeTwips(QWidget *widget, const twips::Rect &place);
