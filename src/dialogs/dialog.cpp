/*
 * Builds a fixed-size modal window, places controls on it by twips and passes text between it and
 * a document buffer. The buffer and the platform are borrowed, so both must outlive the window,
 * and the buffer must not be null once text is read or written. The first show event moves the
 * window to centredPosition().
 */
#include "dialog.h"

#include "ui/documentbuffer.h"
#include "ui/platform.h"
#include "ui/twips.h"
#include "ui/widgets3d.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

Dialog::Dialog(const QString &name, const QString &caption, double clientWidth,
               double clientHeight, DocumentBuffer *document, Platform &platform, QWidget *parent)
    : QDialog(parent), m_document(document), m_platform(platform)
{
    setObjectName(name);
    setWindowTitle(caption);
    // CustomizeWindowHint drops the default title bar hints, so the minimise and maximise buttons
    // stay away because they are not listed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips::sizeToPixels(clientWidth, clientHeight));
    setSizeGripEnabled(false);
    setModal(true);
    paintGrey(this);
}

QPushButton *Dialog::addButton(const QString &name, const QString &caption, double left,
                               double top, double width, double height, QWidget *container)
{
    auto *button = new QPushButton(caption, container ? container : this);
    button->setObjectName(name);
    // Inside a QDialog a push button is auto-default from the start and would become the default
    // button on gaining focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    placeTwips(button, left, top, width, height);
    return button;
}

QLineEdit *Dialog::addLineEdit(const QString &name, double left, double top, double width,
                               double height, QWidget *container)
{
    auto *edit = new QLineEdit(container ? container : this);
    edit->setObjectName(name);
    placeTwips(edit, left, top, width, height);
    return edit;
}

QString Dialog::selectedText() const { return m_document->decode(m_document->selectedBytes()); }

void Dialog::writeFragment(const QString &fragment) { m_document->replaceSelectionText(fragment); }

void Dialog::missingInput(const QString &text)
{
    MessageRequest request;
    request.text = text;
    m_platform.message(this, request);
}

QPoint Dialog::centredPosition() const
{
    // The outer size counts the title bar and border. Before the window manager has
    // framed this window its margins are not known yet; the main window's are the same.
    QMargins margins(geometry().left() - frameGeometry().left(),
                     geometry().top() - frameGeometry().top(),
                     frameGeometry().right() - geometry().right(),
                     frameGeometry().bottom() - geometry().bottom());
    // Without a parent the margins stay zero and the client area alone is centred.
    if (margins.isNull() && parentWidget()) {
        const QWidget *main = parentWidget()->window();
        margins = QMargins(main->geometry().left() - main->frameGeometry().left(),
                           main->geometry().top() - main->frameGeometry().top(),
                           main->frameGeometry().right() - main->geometry().right(),
                           main->frameGeometry().bottom() - main->geometry().bottom());
    }
    const QSize outer = size().grownBy(margins);
    const QSize screen = m_platform.screenSizeTwips();
    // Half of what is left over, in twips: a screen 15360 wide and a frame 7305 wide give 4027.5.
    // The returned point is in pixels, as move() needs, and is negative when the frame is larger
    // than the screen.
    const double left = (screen.width() - twips::fromPixels(outer.width())) / 2.0;
    const double top = (screen.height() - twips::fromPixels(outer.height())) / 2.0;
    return QPoint(twips::toPixels(left), twips::toPixels(top));
}

void Dialog::showEvent(QShowEvent *e)
{
    // Later shows keep the place the user gave the window. The move comes before the base call
    // because QDialog::showEvent() positions a window not yet moved.
    if (!m_centred) {
        m_centred = true;
        move(centredPosition());
    }
    QDialog::showEvent(e);
}

void Dialog::keyPressEvent(QKeyEvent *e)
{
    // Enter and Esc mean nothing to the dialog as a whole.
    switch (e->key()) {
    // QDialog would reject on Esc and click a default button on Enter, so these keys must not
    // reach it.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->ignore();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
