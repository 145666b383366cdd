// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogbase/dialog.h"

#include "buffer/documentbuffer.h"
#include "html/fragments.h"
#include "platform/platform.h"
#include "widgets/accessiblenames.h"
#include "widgets/enterpress.h"
#include "widgets/twips.h"
#include "widgets/widgets3d.h"
#include "widgets/windowfont.h"
#include "widgets/windowframe.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

#include <climits>

SpacedLabel::SpacedLabel(const QString &name, QWidget *parent) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}

QString SpacedLabel::laidOut(const QString &text)
{
    static const QRegularExpression run(QStringLiteral(" {3,}"));
    QString lines = text;
    return lines.replace(run, QStringLiteral("\n"));
}

void SpacedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     laidOut(text()));
}

Dialog::Dialog(const QString &name, const QString &caption, double clientWidth, double clientHeight,
               DocumentBuffer *document, Platform &platform, QWidget *parent)
    : QDialog(parent), m_document(document), m_platform(platform)
{
    accessiblenames::installReaderInterfaces();
    setObjectName(name);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips::sizeToPixels(clientWidth, clientHeight));
    setSizeGripEnabled(false);
    setModal(true);
    setFont(windowfont::dialogFace());
    paintGrey(this);
    // Disabled captions and texts are drawn in dark grey, readable on the grey surface.
    QPalette greyed = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        greyed.setColor(QPalette::Disabled, role, colours::darkGrey());
    setPalette(greyed);
}

QPushButton *Dialog::addButton(const QString &name, const QString &caption, double left, double top,
                               double width, double height, QWidget *container)
{
    QPushButton *button = enterpress::newButton(caption, name, container ? container : this);
    placeTwips(button, left, top, width, height);
    return button;
}

QLineEdit *Dialog::addLineEdit(const QString &name, double left, double top, double width,
                               double height, QWidget *container)
{
    auto *edit = new QLineEdit(container ? container : this);
    edit->setObjectName(name);
    // The box's own limit (32767 characters) would cut a long pre-filled selection.
    edit->setMaxLength(INT_MAX);
    placeTwips(edit, left, top, width, height);
    return edit;
}

Panel3D *Dialog::addHeading(const QString &name, const QString &caption, double left, double top,
                            double width, double height, QWidget *container)
{
    // A non-null caption, even an empty one, gives the panel a caption to set later.
    auto *panel = new Panel3D(name, container ? container : this,
                              caption.isNull() ? QStringLiteral("") : caption);
    panel->setFocusPolicy(Qt::NoFocus);
    placeTwips(panel, left, top, width, height);
    return panel;
}

Frame3D *Dialog::addFrame3D(const QString &name, const QString &caption, double left, double top,
                            double width, double height, QWidget *container)
{
    auto *frame = new Frame3D(name, caption, container ? container : this);
    placeTwips(frame, left, top, width, height);
    return frame;
}

Check3D *Dialog::addCheck(const QString &name, const QString &caption, double left, double top,
                          double width, double height, QWidget *container)
{
    auto *check = new Check3D(name, caption, container ? container : this);
    placeTwips(check, left, top, width, height);
    return check;
}

Option3D *Dialog::addOption(const QString &name, const QString &caption, double left, double top,
                            double width, double height, QWidget *container)
{
    auto *option = new Option3D(name, caption, container ? container : this);
    option->setAutoExclusive(true);
    placeTwips(option, left, top, width, height);
    return option;
}

QLabel *Dialog::addPlainLabel(const QString &name, const QString &text, double left, double top,
                              double width, double height, bool wordWrap, QWidget *container)
{
    auto *label = new QLabel(container ? container : this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wordWrap);
    label->setText(text);
    placeTwips(label, left, top, width, height);
    return label;
}

SpacedLabel *Dialog::addHelpLabel(const QString &name, const QString &text, double left, double top,
                                  double width, double height, QWidget *container)
{
    auto *label = new SpacedLabel(name, container ? container : this);
    label->setText(text);
    placeTwips(label, left, top, width, height);
    return label;
}

DrawnLine *Dialog::addLine(const QString &name, const QColor &colour, double x1, double y1,
                           double x2, double y2, QWidget *container)
{
    auto *line = new DrawnLine(name, colour, container ? container : this);
    line->setEnds(x1, y1, x2, y2);
    line->lower();
    return line;
}

void Dialog::setTabIndexOrder(const QList<QWidget *> &order)
{
    m_tabOrder = order;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

QString Dialog::selectedText() const
{
    return m_document->decode(m_document->selectedBytes());
}

bool Dialog::writeFragment(const html::Fragment &fragment)
{
    if (!fragment.complete()) {
        // The message alone, OK, no icon, the application title.
        MessageRequest request;
        request.text = html::missingInputMessage(fragment.missing);
        m_platform.message(this, request);
        return false;
    }
    m_document->replaceSelectionText(fragment.text);
    return true;
}

bool Dialog::writeFragmentAndClose(const html::Fragment &fragment)
{
    if (!writeFragment(fragment))
        return false;
    accept();
    return true;
}

QMargins Dialog::expectedFrameMargins() const
{
    QMargins margins = windowframe::margins(this);
    // Before the window manager has framed this window its margins are not known yet;
    // the main window's are the best guess.
    if (margins.isNull() && parentWidget())
        margins = windowframe::margins(parentWidget()->window());
    return margins;
}

QPoint Dialog::centredPosition() const
{
    const QSize outer = size().grownBy(expectedFrameMargins());
    const QSize screen = m_platform.screenSizeTwips();
    const double left = (screen.width() - twips::fromPixels(outer.width())) / 2.0;
    const double top = (screen.height() - twips::fromPixels(outer.height())) / 2.0;
    return QPoint(twips::toPixels(left), twips::toPixels(top));
}

void Dialog::centre()
{
    const QPoint framePosition = centredPosition();
    if (windowframe::margins(this).isNull()) {
        // Not framed yet: a move places the client area, so leave room for the frame
        // that the window manager is expected to add.
        const QMargins margins = expectedFrameMargins();
        move(framePosition + QPoint(margins.left(), margins.top()));
    } else {
        move(framePosition);
    }
}

void Dialog::showEvent(QShowEvent *e)
{
    if (!m_loaded) {
        m_loaded = true;
        centre();
        load();
        for (QWidget *w : std::as_const(m_tabOrder)) {
            if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    QDialog::showEvent(e);
}

void Dialog::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Showing a window that is not active yet hands its first box a Tab focus, and a line
    // edit selects all of its text on that, so the first key would erase what the box
    // was given. The caret stays at the end of the text instead.
    if (visible)
        if (auto *box = qobject_cast<QLineEdit *>(focusWidget()))
            box->deselect();
}

bool Dialog::event(QEvent *e)
{
    // Once the window manager has framed the window its real outer size is known; if the
    // frame differs from the guess made when loading, centre once more.
    if (m_loaded && !m_framed &&
        (e->type() == QEvent::Move || e->type() == QEvent::WindowActivate ||
         e->type() == QEvent::Resize) &&
        !windowframe::margins(this).isNull()) {
        m_framed = true;
        if (frameGeometry().topLeft() != centredPosition())
            move(centredPosition());
    }
    return QDialog::event(e);
}

void Dialog::keyPressEvent(QKeyEvent *e)
{
    // Enter and Esc mean nothing to the dialog as a whole.
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->ignore();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
