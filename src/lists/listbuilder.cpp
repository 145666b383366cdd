// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/listbuilder.h"

#include "widgets/textfit.h"
#include "widgets/widgets3d.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

QLabel *ListBuilder::addPicture(const QString &name, const QString &resource, double left,
                                double top, double width, double height, QWidget *container)
{
    auto *picture = new QLabel(container);
    picture->setObjectName(name);
    placeTwips(picture, left, top, width, height);
    picture->setPixmap(QIcon(resource).pixmap(picture->size()));
    return picture;
}

QLineEdit *ListBuilder::addTallLineEdit(const QString &name, double left, double top, double width,
                                        double height, QWidget *container)
{
    QLineEdit *edit = addLineEdit(name, left, top, width, height, container);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return edit;
}

void ListBuilder::finishLayout()
{
    textfit::shrinkToFit(this);
}

ItemList::ItemList(const ItemListDesign &design, DocumentBuffer *document, Platform &platform,
                   QWidget *parent)
    : ListBuilder(QString::fromLatin1(design.window), design.caption, design.width, design.height,
                  document, platform, parent),
      m_list(design.list)
{
    const auto frame = [this](const ItemListDesign::Control &c) {
        return addFrame3D(QString::fromLatin1(c.name), c.caption, c.place.left(), c.place.top(),
                          c.place.width(), c.place.height());
    };

    Frame3D *entryFrame = frame(design.entryFrame);
    if (design.multiLineEntry) {
        m_multiLine = new QPlainTextEdit(entryFrame);
        m_multiLine->setObjectName(QStringLiteral("Text1"));
        m_multiLine->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_multiLine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Enter starts a new line inside the item; Tab still moves on to the buttons.
        m_multiLine->setTabChangesFocus(true);
        placeTwips(m_multiLine, design.entry);
        m_entry = m_multiLine;
    } else {
        m_singleLine =
            addTallLineEdit(QStringLiteral("Text1"), design.entry.left(), design.entry.top(),
                            design.entry.width(), design.entry.height(), entryFrame);
        m_entry = m_singleLine;
    }

    std::array<QPushButton *, 4> buttons{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ItemListDesign::Control &c = design.buttons[i];
        buttons[i] = addButton(QString::fromLatin1(c.name), c.caption, c.place.left(),
                               c.place.top(), c.place.width(), c.place.height());
    }

    Frame3D *helpFrame = frame(design.helpFrame);
    addPlainLabel(QStringLiteral("Label1"), helpText(), design.help.left(), design.help.top(),
                  design.help.width(), design.help.height(), true, helpFrame);
    // A reader skips a label inside a frame; the help is read with the entry box instead.
    m_entry->setAccessibleDescription(helpText());
    Frame3D *pictureFrame = frame(design.pictureFrame);
    addPicture(QStringLiteral("Image1"), design.picture, 360, 360, 855, 855, pictureFrame);

    connect(buttons[ItemListDesign::First], &QPushButton::clicked, this,
            [this] { writeItem(html::ListStep::First); });
    connect(buttons[ItemListDesign::Further], &QPushButton::clicked, this,
            [this] { writeItem(html::ListStep::Further); });
    connect(buttons[ItemListDesign::Last], &QPushButton::clicked, this,
            [this] { writeItem(html::ListStep::Last); });
    connect(buttons[ItemListDesign::Done], &QPushButton::clicked, this, &QDialog::reject);

    QList<QWidget *> order{m_entry};
    for (ItemListDesign::Button b : design.tabOrder)
        order.append(buttons[b]);
    setTabIndexOrder(order);

    finishLayout();
}

namespace {

bool isBoxLineBreak(QChar c)
{
    return c == QChar(QChar::ParagraphSeparator) || c == QChar(QChar::LineSeparator);
}

// The multi-line box shows every CR LF, lone LF and lone CR of what it was given as one
// line break of its own. This puts the given line ends back: the text before the first
// change and after the last one is taken from what was given, line ends included; line
// breaks in the changed part are CR LF, as Enter types them.
QString withGivenLineEnds(const QString &given, const QString &shownGiven, const QString &now)
{
    QStringList ends; // the given text's line end for each line break shown
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given.at(i) == QLatin1Char('\r') && i + 1 < given.size() &&
            given.at(i + 1) == QLatin1Char('\n')) {
            ends << QStringLiteral("\r\n");
            ++i;
        } else if (given.at(i) == QLatin1Char('\r') || given.at(i) == QLatin1Char('\n')) {
            ends << QString(given.at(i));
        }
    }
    const auto breaksIn = [](QStringView text) {
        return std::count_if(text.begin(), text.end(), isBoxLineBreak);
    };
    // Only the given text's own breaks can be mapped back; anything else is taken as typed.
    const bool mappable = breaksIn(shownGiven) == ends.size();

    qsizetype prefix = 0;
    const qsizetype shortest = std::min(shownGiven.size(), now.size());
    while (mappable && prefix < shortest && shownGiven.at(prefix) == now.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (mappable && suffix < shortest - prefix &&
           shownGiven.at(shownGiven.size() - 1 - suffix) == now.at(now.size() - 1 - suffix))
        ++suffix;

    QString out;
    qsizetype breakIndex = 0;
    const auto copyGiven = [&](qsizetype from, qsizetype to) {
        breakIndex = breaksIn(QStringView(shownGiven).first(from));
        for (qsizetype i = from; i < to; ++i)
            out += isBoxLineBreak(shownGiven.at(i)) ? ends.at(breakIndex++)
                                                    : QString(shownGiven.at(i));
    };
    copyGiven(0, prefix);
    for (qsizetype i = prefix; i < now.size() - suffix; ++i)
        out += isBoxLineBreak(now.at(i)) ? html::crlf : QString(now.at(i));
    copyGiven(shownGiven.size() - suffix, shownGiven.size());
    return out;
}

} // namespace

void ItemList::load()
{
    // The selection stays in place in the document, so the first item written replaces it.
    const QString selection = selectedText();
    if (m_multiLine) {
        m_multiLine->setPlainText(selection);
        m_given = selection;
        m_shownGiven = m_multiLine->document()->toRawText();
    } else
        m_singleLine->setText(selection);
}

QString ItemList::entryText() const
{
    if (m_singleLine)
        return m_singleLine->text();
    // The raw text keeps what the user typed (a no-break space stays one); the box's own
    // line separators become the line ends they stand for.
    return withGivenLineEnds(m_given, m_shownGiven, m_multiLine->document()->toRawText());
}

void ItemList::clearEntry()
{
    if (m_multiLine) {
        m_multiLine->clear();
        m_given.clear();
        m_shownGiven.clear();
    } else {
        m_singleLine->clear();
    }
}

void ItemList::writeItem(html::ListStep step)
{
    if (!writeFragment(html::listItem(m_list, step, entryText()))) {
        m_entry->setFocus();
        return;
    }
    // The last item, or a bare closing tag, ends the list and the window.
    if (step == html::ListStep::Last) {
        accept();
        return;
    }
    clearEntry();
    m_entry->setFocus();
}

QString ItemList::helpText()
{
    return QStringLiteral("-Type each list item (one at a time) in the above text box.\n"
                          "-Click on the \"Insert 1st List Item\" button to insert the first item "
                          "of the list into your HTML document.\n"
                          "-Now type in the next list item and click on \"Add a List Item\" "
                          "button.  Repeat this step until you reach the last list item.  Type in "
                          "the last list item and click on the \"Add Last List Item\" button.\n"
                          "-If you are adding list items to a previous list, click \"Done/Cancel\" "
                          "when you have finished.");
}
