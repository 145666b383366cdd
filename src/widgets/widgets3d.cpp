// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/widgets3d.h"

#include "widgets/accessiblenames.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// Builds the widgets of the windows and their grey colours. The constructors store their name
// argument as the object name, by which findChild can look a widget up. PictureButton and Panel3D
// turn mouse tracking on, so moves arrive with no button held down; each move is emitted as
// pointerMoved and then accepted, which keeps it from going on to the parent widget. paintGrey
// applies the palette that greyPalette builds, and Panel3D calls it on itself. Places given in
// twips go through twips::toPixels before they reach setGeometry.
PictureButton::PictureButton(const QString &name, QWidget *parent) : QPushButton(parent)
{
    setObjectName(name);
    setMouseTracking(true);
    // Inside a QDialog a push button is auto-default, so Enter pressed in another field could
    // click it.
    setAutoDefault(false);
}

void PictureButton::setPicture(const QIcon &icon, QSize pictureSize)
{
    setIcon(icon);
    setIconSize(pictureSize);
}

void PictureButton::mouseMoveEvent(QMouseEvent *e)
{
    emit pointerMoved();
    QPushButton::mouseMoveEvent(e);
    // Handled here: the surface below must not see it and clear the hint.
    e->accept();
}

Panel3D::Panel3D(const QString &name, QWidget *parent, const QString &caption) : QFrame(parent)
{
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setMouseTracking(true);
    paintGrey(this);
    // Null and empty differ here: an empty but non-null caption still makes a label that
    // setCaption can fill later, while a null one leaves m_label null and setCaption without
    // effect.
    if (!caption.isNull()) {
        m_label = new QLabel(caption, this);
        m_label->setObjectName(name + QStringLiteral("Caption"));
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(3, 1, 3, 1);
        layout->addWidget(m_label);
    }
}

QString Panel3D::caption() const
{
    return m_label ? m_label->text() : QString();
}

void Panel3D::setCaption(const QString &caption)
{
    if (m_label)
        m_label->setText(caption);
}

void Panel3D::mouseMoveEvent(QMouseEvent *e)
{
    emit pointerMoved();
    QFrame::mouseMoveEvent(e);
    // Has to follow the base call, since QWidget's own handler ignores the event and would send it
    // on to the parent.
    e->accept();
}

Frame3D::Frame3D(const QString &name, const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{
    setObjectName(name);
}

Check3D::Check3D(const QString &name, const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
{
    setObjectName(name);
}

Option3D::Option3D(const QString &name, const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent)
{
    setObjectName(name);
}

DrawnLine::DrawnLine(const QString &name, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_colour(colour)
{
    setObjectName(name);
    // Clicks and moves over the line reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    accessiblenames::installReaderInterfaces();
}

void DrawnLine::setEnds(double x1, double y1, double x2, double y2)
{
    // The ends are kept as given, so x1 may be greater than x2; only the geometry below puts them
    // in order.
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    const int left = twips::toPixels(qMin(x1, x2));
    const int top = twips::toPixels(qMin(y1, y2));
    const int right = twips::toPixels(qMax(x1, x2));
    const int bottom = twips::toPixels(qMax(y1, y2));
    // Both end pixels belong to the line, hence the + 1: from pixel 10 to 50 on one row gives 41
    // by 1, where the plain difference would give height 0 and nothing to paint.
    setGeometry(left, top, right - left + 1, bottom - top + 1);
}

void DrawnLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole widget, which looks like a line only while the ends share a row or a column.
    painter.fillRect(rect(), m_colour);
}

QPalette greyPalette()
{
    const QColor black(0, 0, 0);
    const QColor grey = colours::background();
    const QColor dark = colours::darkGrey();
    const QColor white = colours::white();
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? dark : black;
        p.setColor(group, QPalette::Window, grey);
        p.setColor(group, QPalette::Button, grey);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Text, text);
        // A disabled text box takes the window's grey as its ground, with dark grey text from
        // above.
        p.setColor(group, QPalette::Base, disabled ? grey : white);
        p.setColor(group, QPalette::AlternateBase, QColor(224, 224, 224));
        p.setColor(group, QPalette::PlaceholderText, dark);
        p.setColor(group, QPalette::Light, white);
        p.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
        p.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(group, QPalette::Dark, dark);
        p.setColor(group, QPalette::Shadow, black);
        p.setColor(group, QPalette::BrightText, white);
        p.setColor(group, QPalette::Highlight, disabled ? dark : QColor(0, 0, 128));
        p.setColor(group, QPalette::HighlightedText, white);
        p.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(group, QPalette::ToolTipText, black);
        p.setColor(group, QPalette::Link, QColor(0, 0, 255));
        p.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    return p;
}

void paintGrey(QWidget *widget)
{
    widget->setPalette(greyPalette());
    // A child widget otherwise lets its parent's background show through, and the palette's Window
    // colour would not be painted.
    widget->setAutoFillBackground(true);
}

void placeTwips(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(twips::toPixels(left, top, width, height));
}

void placeTwips(QWidget *widget, const twips::Rect &place)
{
    widget->setGeometry(twips::toPixels(place));
}
