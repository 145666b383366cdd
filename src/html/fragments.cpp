// SPDX-License-Identifier: GPL-3.0-or-later
#include "html/fragments.h"

namespace html {

namespace {

// An attribute value in double quotes, the value itself unchanged.
QString quoted(const QString &value)
{
    // The value is not checked or changed, so the caller decides what stands between the quotes.
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// <IMG SRC="source"> with any further attributes, each with its leading space.
QString image(const QString &source, const QString &attributes = QString())
{
    return QStringLiteral("<IMG SRC=") + quoted(source) + attributes + QLatin1Char('>');
}

// Carries no text, only the input that was empty. Callers return it at once, so the first failed
// check decides what is reported.
Fragment missing(Missing input)
{
    return Fragment{QString(), input};
}

Fragment written(const QString &text)
{
    return Fragment{text, Missing::Nothing};
}

QString openingTag(const QString &tag)
{
    return QLatin1Char('<') + tag + QLatin1Char('>');
}

QString closingTag(const QString &tag)
{
    return QStringLiteral("</") + tag + QLatin1Char('>');
}

// A list opens on a line of its own, after a line end.
QString listOpening(const QString &tag)
{
    // The leading line end keeps the tag off the line before it; the trailing one puts the first
    // item on a line of its own.
    return crlf + openingTag(tag) + crlf;
}

QString itemLine(const QString &entry)
{
    return QStringLiteral("<LI> ") + entry + crlf;
}

// Topic "Cat" and text "A pet" become a DT line and a DD line, each ended by CR LF. HTML lets both
// closing tags be left out.
QString descriptiveLines(const QString &topic, const QString &text)
{
    return QStringLiteral("<DT> ") + topic + crlf + QStringLiteral("<DD> ") + text + crlf;
}

} // namespace

QString missingInputMessage(Missing input)
{
    switch (input) {
    case Missing::Nothing:
        break;
    case Missing::LinkText:
        return QStringLiteral("Please enter text to be linked in the box below.");
    case Missing::WebSite:
        return QStringLiteral("Please enter Web site to be linked in the appropriate box");
    case Missing::ExternalImage:
        return QStringLiteral(
            "Please enter filename of External image to be linked in the appropriate box");
    case Missing::AnchorText:
        return QStringLiteral("Please enter Anchor text to be linked in the appropriate box");
    case Missing::Address:
        return QStringLiteral("Please enter Address information in the box below.");
    case Missing::NumberedItem:
        return QStringLiteral("Please enter text for a Numbered List item.");
    case Missing::BulletedItem:
        return QStringLiteral("Please enter text for a Bulleted List item.");
    case Missing::Topic:
        return QStringLiteral("Please enter text for a Descriptive list Topic.");
    case Missing::ListText:
        return QStringLiteral("Please enter text for the Descriptive list Text.");
    }
    return QString();
}

// The content is not escaped, which is what lets graphic() and anchor() pass a finished image tag
// as the thing to click.
QString link(const QString &target, const QString &content)
{
    return QStringLiteral("<A HREF=") + quoted(target) + QLatin1Char('>') + content +
           QStringLiteral("</A>");
}

// The text is checked first: with both boxes empty the result names LinkText, not WebSite.
Fragment hyperlink(const QString &text, const QString &target)
{
    if (text.isEmpty())
        return missing(Missing::LinkText);
    if (target.isEmpty())
        return missing(Missing::WebSite);
    return written(link(target, text));
}

QString alignmentAttribute(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Bottom:
        break;
    case Alignment::Top:
        return QStringLiteral(" ALIGN=Top");
    case Alignment::Middle:
        return QStringLiteral(" ALIGN=Middle");
    }
    return QString();
}

// The boxes are checked in the order image, Web site, external image, before the link choice is
// looked at. An empty image is reported as LinkText, the value hyperlink() also uses.
Fragment graphic(const GraphicInputs &in)
{
    if (in.image.isEmpty())
        return missing(Missing::LinkText);
    if (in.webSite.isEmpty())
        return missing(Missing::WebSite);
    if (in.externalImage.isEmpty())
        return missing(Missing::ExternalImage);
    // An empty alt drops the whole attribute instead of writing an empty one. With image "a.gif",
    // alt "Cat" and Top, the tag holds SRC="a.gif" ALT="Cat" ALIGN=Top.
    const QString alt = in.alt.isEmpty() ? QString() : QStringLiteral(" ALT=") + quoted(in.alt);
    const QString img = image(in.image, alt + alignmentAttribute(in.alignment));
    switch (in.link) {
    case ImageLink::None:
        break;
    case ImageLink::ExternalImage:
        return written(link(in.externalImage, img));
    case ImageLink::WebSite:
        return written(link(in.webSite, img));
    }
    return written(img);
}

Fragment anchor(const AnchorInputs &in)
{
    if (in.mode == AnchorMode::Link && in.source.isEmpty())
        return missing(Missing::LinkText);
    if (in.target.isEmpty())
        return missing(Missing::AnchorText);
    // The source may be empty here, which names a point without enclosing any text. The graphic
    // flag plays no part in this mode.
    if (in.mode == AnchorMode::Named)
        return written(QStringLiteral("<A NAME=") + quoted(in.target) + QLatin1Char('>') +
                       in.source + QStringLiteral("</A>"));
    // Link and Unchosen both end here, but only Link has had its source checked. The target is
    // written as given: no "#" is added for the caller.
    return written(link(in.target, in.graphic ? image(in.source) : in.source));
}

Fragment address(const QString &text)
{
    if (text.isEmpty())
        return missing(Missing::Address);
    const QString tag = QStringLiteral("ADDRESS");
    return written(openingTag(tag) + text + closingTag(tag));
}

// First and Further refuse an empty entry; Last accepts one, because closing the list must not
// depend on having another item.
Fragment listItem(ItemList list, ListStep step, const QString &entry)
{
    const QString tag = list == ItemList::Numbered ? QStringLiteral("OL") : QStringLiteral("UL");
    switch (step) {
    case ListStep::First:
    case ListStep::Further:
        if (entry.isEmpty())
            return missing(list == ItemList::Numbered ? Missing::NumberedItem
                                                      : Missing::BulletedItem);
        // Numbered with entry "One": First gives a line end, the OL tag on its line, then the LI
        // line; Further gives the LI line alone.
        return written((step == ListStep::First ? listOpening(tag) : QString()) + itemLine(entry));
    case ListStep::Last:
        // A last item has no line end after the closing tag; a bare closing tag has one.
        if (entry.isEmpty())
            return written(closingTag(tag) + crlf);
        return written(itemLine(entry) + closingTag(tag));
    }
    return Fragment{};
}

Fragment descriptiveEntry(ListStep step, const QString &topic, const QString &text)
{
    const QString tag = QStringLiteral("DL");
    switch (step) {
    case ListStep::First:
    case ListStep::Further:
        if (topic.isEmpty())
            return missing(Missing::Topic);
        if (text.isEmpty())
            return missing(Missing::ListText);
        return written((step == ListStep::First ? listOpening(tag) : QString()) +
                       descriptiveLines(topic, text));
    case ListStep::Last: {
        // With topic "Cat" and no text, whole is false: only the closing tag and a line end are
        // written, and the fragment still counts as complete.
        const bool whole = !topic.isEmpty() && !text.isEmpty();
        return written((whole ? descriptiveLines(topic, text) : QString()) + closingTag(tag) +
                       crlf);
    }
    }
    return Fragment{};
}

} // namespace html
