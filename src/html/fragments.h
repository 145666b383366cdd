// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML that the insert and list windows write, in one place: pure functions from what a
// window's boxes, options and ticks hold to the fragment that takes the place of the
// document's selection. Every text goes in exactly as typed, markup and quotes included:
// the user writes HTML by hand. The fragment is text; the document buffer encodes it as it
// encodes typed text.
#pragma once

#include <QString>

namespace html {

// The document's line end.
inline const QString crlf = QStringLiteral("\r\n");

// An input that a fragment needs and that was left empty.
enum class Missing {
    Nothing,
    LinkText,
    WebSite,
    ExternalImage,
    AnchorText,
    Address,
    NumberedItem,
    BulletedItem,
    Topic,
    ListText,
};

// The message shown for an empty input; empty for Missing::Nothing.
QString missingInputMessage(Missing input);

// What a window makes of its inputs: the fragment to write, or, when an input it needs is
// empty, that input (the first one checked) and no fragment.
struct Fragment {
    QString text;
    Missing missing = Missing::Nothing;

    bool complete() const { return missing == Missing::Nothing; }
};

// <A HREF="target">content</A>
QString link(const QString &target, const QString &content);

// The "HyperText" window: text linked to a target.
Fragment hyperlink(const QString &text, const QString &target);

// The alignment options of the "Graphics" window; Bottom is the browsers' own and adds nothing.
enum class Alignment { Bottom, Top, Middle };
// What the image is linked to, if anything.
enum class ImageLink { None, ExternalImage, WebSite };

struct GraphicInputs {
    QString image;
    QString alt;
    Alignment alignment = Alignment::Bottom;
    ImageLink link = ImageLink::None;
    QString externalImage;
    QString webSite;
};

// The " ALIGN=..." attribute of an alignment; empty for Bottom.
QString alignmentAttribute(Alignment alignment);
// The "Graphics" window: an inline image, optionally linked. Both link boxes must hold text,
// whichever link is chosen.
Fragment graphic(const GraphicInputs &in);

// The option chosen in the "Anchor" window; none is chosen when it opens.
enum class AnchorMode { Unchosen, Link, Named };

struct AnchorInputs {
    AnchorMode mode = AnchorMode::Unchosen;
    // Link mode: the source is the image file of a linked graphic, not the link text.
    bool graphic = false;
    QString source;
    QString target;
};

// The "Anchor" window: a link to a named point, or the named point itself. Only link mode
// needs a source; every mode needs a target.
Fragment anchor(const AnchorInputs &in);

// The "Address" window: the contact line as an address block.
Fragment address(const QString &text);

// The one-entry list windows.
enum class ItemList { Numbered, Bulleted };
// Which list button was clicked: the first item opens the list, the last one closes it.
enum class ListStep { First, Further, Last };

// An item of a numbered or bulleted list. The last step always closes the list: with an
// empty entry it writes only the closing tag and its line end.
Fragment listItem(ItemList list, ListStep step, const QString &entry);
// An entry of a descriptive list: a topic and its list text, both needed. The last step
// always closes the list and drops an entry that lacks either half.
Fragment descriptiveEntry(ListStep step, const QString &topic, const QString &text);

} // namespace html
