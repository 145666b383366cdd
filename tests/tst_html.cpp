// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML fragments, from a window's inputs to the exact text written, or the message for
// the first missing input: links, images, anchors, addresses, the three kinds of list, and
// the document's line ends. No window is shown; the window tests cover gathering and writing.
#include "html/fragments.h"

#include <QTest>

using html::Alignment;
using html::AnchorMode;
using html::ImageLink;
using html::ItemList;
using html::ListStep;
using html::Missing;

// QVariant has to know these types before a QTest table can store them in a column, so the
// declarations stand at global scope, ahead of the first addColumn or QFETCH that uses one. A new
// enum used as a column type needs its own line here.
Q_DECLARE_METATYPE(html::Alignment)
Q_DECLARE_METATYPE(html::AnchorMode)
Q_DECLARE_METATYPE(html::ImageLink)
Q_DECLARE_METATYPE(html::ItemList)
Q_DECLARE_METATYPE(html::ListStep)

namespace {

// Expected for an empty link text, but also for an empty image file name and for a link anchor
// without a source, so three of the tables depend on this one wording.
const QString msgLinkText = QStringLiteral("Please enter text to be linked in the box below.");
const QString msgWebSite =
    QStringLiteral("Please enter Web site to be linked in the appropriate box");
const QString msgExternal =
    QStringLiteral("Please enter filename of External image to be linked in the appropriate box");
// Expected whenever an anchor has no target, whether it is a link, a named point or still
// unchosen.
const QString msgAnchor =
    QStringLiteral("Please enter Anchor text to be linked in the appropriate box");
const QString msgAddress = QStringLiteral("Please enter Address information in the box below.");
// The two item lists differ in their message as well as in their tag; the descriptive list has one
// message for each of its two boxes.
const QString msgNumbered = QStringLiteral("Please enter text for a Numbered List item.");
const QString msgBulleted = QStringLiteral("Please enter text for a Bulleted List item.");
const QString msgTopic = QStringLiteral("Please enter text for a Descriptive list Topic.");
const QString msgListText = QStringLiteral("Please enter text for the Descriptive list Text.");

// Every table ends in these two columns: the fragment's exact bytes (UTF-8 of its text) and
// the message shown instead; exactly one of them is empty.
void addOutcomeColumns()
{
    // Call this after a table has added its own columns. Row values are matched to columns by
    // position, so the fragment and the message must be the last two values streamed into each
    // row.
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<QString>("message");
}

// Reads the expected values from the current row itself, so callers fetch only their inputs. A
// failing QCOMPARE returns from this helper alone and not from the test function, which is why
// each test calls it as its last statement.
void compareOutcome(const html::Fragment &actual)
{
    QFETCH(QByteArray, fragment);
    QFETCH(QString, message);
    // A null QByteArray equals an empty one, so rows that expect a message also prove that no
    // partial text is left in the fragment.
    QCOMPARE(actual.text.toUtf8(), fragment);
    // For a finished fragment the expected message is empty, so this also checks that the value
    // for "nothing missing" maps to an empty string.
    QCOMPARE(html::missingInputMessage(actual.missing), message);
    // Ties the flag to the message: a fragment is complete exactly when there is nothing to ask
    // for.
    QCOMPARE(actual.complete(), message.isEmpty());
}

} // namespace

// QTest runs each slot once per row of the slot with the same name plus _data, so the two names
// must be changed together. Because the class is declared in a .cpp file, the moc output is
// included at the end of it.
class HtmlTest : public QObject {
    Q_OBJECT
private slots:
    void hyperlinkWrapsTextInLinkOrNamesMissingInput_data();
    void hyperlinkWrapsTextInLinkOrNamesMissingInput();
    void graphicBuildsImageAndItsLinkOrNamesMissingInput_data();
    void graphicBuildsImageAndItsLinkOrNamesMissingInput();
    void anchorBuildsLinkOrNamedPointOrNamesMissingInput_data();
    void anchorBuildsLinkOrNamedPointOrNamesMissingInput();
    void addressWrapsTextInAddressBlock_data();
    void addressWrapsTextInAddressBlock();
    void itemListOpensWritesAndClosesItems_data();
    void itemListOpensWritesAndClosesItems();
    void descriptiveListOpensWritesAndClosesEntries_data();
    void descriptiveListOpensWritesAndClosesEntries();
};

void HtmlTest::hyperlinkWrapsTextInLinkOrNamesMissingInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    addOutcomeColumns();
    // A bare string literal streamed into a row becomes a QString. The fragment column holds a
    // QByteArray, so its literals are wrapped explicitly; without that the types would not match.
    QTest::newRow("text and target")
        << "Home"
        << "index.htm#top" << QByteArray("<A HREF=\"index.htm#top\">Home</A>") << QString();
    // Only an empty string counts as missing. Input is not trimmed, so a single space is accepted
    // and written as it is.
    QTest::newRow("one space each") << " "
                                    << " " << QByteArray("<A HREF=\" \"> </A>") << QString();
    // Nothing is escaped: the quotes in the target end up inside the quoted HREF value, and an
    // entity in the text is not encoded a second time.
    QTest::newRow("quotes and markup go in unchanged")
        << "<B>&amp;</B>"
        << "say\"hi\".htm" << QByteArray("<A HREF=\"say\"hi\".htm\"><B>&amp;</B></A>") << QString();
    QTest::newRow("line ends inside the text kept as they are")
        << "one\r\ntwo\nthree\rfour"
        << "http://" << QByteArray("<A HREF=\"http://\">one\r\ntwo\nthree\rfour</A>") << QString();
    // The expected bytes are split into two literals because a hex escape takes every hex digit
    // that follows: "\x9f" directly followed by "e" would be read as one longer escape.
    QTest::newRow("non-ASCII text") << QStringLiteral("Gr\u00fc\u00dfe \u20ac") << "http://"
                                    << QByteArray("<A HREF=\"http://\">Gr\xc3\xbc\xc3\x9f"
                                                  "e \xe2\x82\xac</A>")
                                    << QString();
    QTest::newRow("no text") << ""
                             << "http://" << QByteArray() << msgLinkText;
    // With both boxes empty only one message is given, so this row fixes the order of the checks.
    QTest::newRow("neither: the text is asked for first") << ""
                                                          << "" << QByteArray() << msgLinkText;
    QTest::newRow("no target") << "word"
                               << "" << QByteArray() << msgWebSite;
}

void HtmlTest::hyperlinkWrapsTextInLinkOrNamesMissingInput()
{
    QFETCH(QString, text);
    QFETCH(QString, target);
    compareOutcome(html::hyperlink(text, target));
}

void HtmlTest::graphicBuildsImageAndItsLinkOrNamesMissingInput_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<ImageLink>("link");
    QTest::addColumn<QString>("externalImage");
    QTest::addColumn<QString>("webSite");
    addOutcomeColumns();

    // Each attribute carries its own leading space, so an absent one leaves no gap in the tag. An
    // empty ALT drops the attribute, while one made of spaces keeps it.
    const struct {
        const char *name;
        QString alt;
        QByteArray attribute;
    } alts[] = {{"no ALT", "", ""},
                {"ALT", "A \"cat\" & <dog>", " ALT=\"A \"cat\" & <dog>\""},
                {"ALT of spaces", "   ", " ALT=\"   \""}};
    // Bottom is the alignment that writes no ALIGN attribute.
    const struct {
        const char *name;
        Alignment alignment;
        QByteArray attribute;
    } aligns[] = {{"Bottom", Alignment::Bottom, ""},
                  {"Top", Alignment::Top, " ALIGN=Top"},
                  {"Middle", Alignment::Middle, " ALIGN=Middle"}};
    const struct {
        const char *name;
        ImageLink link;
        QByteArray href; // empty: no link
    } links[] = {{"no link", ImageLink::None, ""},
                 {"external image", ImageLink::ExternalImage, "big/cat.jpg"},
                 {"web site", ImageLink::WebSite, "http://example.org/cats"}};
    for (const auto &alt : alts)
        for (const auto &align : aligns)
            for (const auto &link : links) {
                const QByteArray image =
                    "<IMG SRC=\"cat.gif\"" + alt.attribute + align.attribute + ">";
                // Both link boxes are filled in every combination, even for "no link", because an
                // empty one would give a message instead of a fragment. The two values differ, so
                // taking the wrong box shows up in the HREF.
                QTest::addRow("%s, %s, %s", alt.name, align.name, link.name)
                    << "cat.gif" << alt.alt << align.alignment << link.link << "big/cat.jpg"
                    << "http://example.org/cats"
                    << (link.href.isEmpty() ? image
                                            : "<A HREF=\"" + link.href + "\">" + image + "</A>")
                    << QString();
            }

    QTest::newRow("no file name") << ""
                                  << "" << Alignment::Bottom << ImageLink::None << "*.jpg"
                                  << "http://" << QByteArray() << msgLinkText;
    QTest::newRow("no file name and both link boxes empty: the file name first")
        << ""
        << "" << Alignment::Top << ImageLink::WebSite << ""
        << "" << QByteArray() << msgLinkText;
    // Both link boxes must be filled whatever link is chosen; the choice only decides which of
    // them is used.
    QTest::newRow("web box empty though no link is chosen")
        << "a.gif"
        << "" << Alignment::Bottom << ImageLink::None << "*.jpg"
        << "" << QByteArray() << msgWebSite;
    QTest::newRow("external box empty though the web site is chosen")
        << "a.gif"
        << "" << Alignment::Bottom << ImageLink::WebSite << ""
        << "http://x/" << QByteArray() << msgExternal;
    // Together with the rows above this fixes the order of the checks: file name, then web site,
    // then external image. The chosen link does not change it, as external image is selected here
    // and the web site is still asked for first.
    QTest::newRow("both link boxes empty: the web site first")
        << "a.gif"
        << "" << Alignment::Bottom << ImageLink::ExternalImage << ""
        << "" << QByteArray() << msgWebSite;
}

void HtmlTest::graphicBuildsImageAndItsLinkOrNamesMissingInput()
{
    // The values are copied field by field because QFETCH declares a new local variable named
    // after its column and cannot fill a struct member.
    html::GraphicInputs in;
    QFETCH(QString, image);
    QFETCH(QString, alt);
    QFETCH(Alignment, alignment);
    QFETCH(ImageLink, link);
    QFETCH(QString, externalImage);
    QFETCH(QString, webSite);
    in.image = image;
    in.alt = alt;
    in.alignment = alignment;
    in.link = link;
    in.externalImage = externalImage;
    in.webSite = webSite;
    compareOutcome(html::graphic(in));
}

void HtmlTest::anchorBuildsLinkOrNamedPointOrNamesMissingInput_data()
{
    QTest::addColumn<AnchorMode>("mode");
    QTest::addColumn<bool>("graphic");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    addOutcomeColumns();
    QTest::newRow("link") << AnchorMode::Link << false << "Next"
                          << "doc.htm#part2" << QByteArray("<A HREF=\"doc.htm#part2\">Next</A>")
                          << QString();
    // With the graphic flag set, the source is an image file name and is wrapped in an IMG tag
    // instead of being written as text.
    QTest::newRow("link around a graphic")
        << AnchorMode::Link << true << "arrow.gif"
        << "doc.htm#top" << QByteArray("<A HREF=\"doc.htm#top\"><IMG SRC=\"arrow.gif\"></A>")
        << QString();
    QTest::newRow("named point with content")
        << AnchorMode::Named << false << "Part 2"
        << "part2" << QByteArray("<A NAME=\"part2\">Part 2</A>") << QString();
    // A named point needs only its target. The empty source is accepted and leaves nothing between
    // the tags.
    QTest::newRow("named point without content")
        << AnchorMode::Named << false << ""
        << "[destination anchor text]" << QByteArray("<A NAME=\"[destination anchor text]\"></A>")
        << QString();
    // The graphic flag counts in link mode only, so the file name is written here as plain text
    // and no IMG tag appears.
    QTest::newRow("named point: a tick left from link mode is ignored")
        << AnchorMode::Named << true << "arrow.gif"
        << "top" << QByteArray("<A NAME=\"top\">arrow.gif</A>") << QString();
    QTest::newRow("quotes go in unchanged")
        << AnchorMode::Link << false << "say \"hi\""
        << "a\"b" << QByteArray("<A HREF=\"a\"b\">say \"hi\"</A>") << QString();
    QTest::newRow("link without source") << AnchorMode::Link << false << ""
                                         << "doc.htm#top" << QByteArray() << msgLinkText;
    QTest::newRow("link without either: the source first") << AnchorMode::Link << true << ""
                                                           << "" << QByteArray() << msgLinkText;
    QTest::newRow("link without target") << AnchorMode::Link << false << "Next"
                                         << "" << QByteArray() << msgAnchor;
    QTest::newRow("named point without name") << AnchorMode::Named << false << ""
                                              << "" << QByteArray() << msgAnchor;
    // With no mode chosen and both boxes empty, the target is asked for and not the source, as for
    // a named point.
    QTest::newRow("nothing chosen yet") << AnchorMode::Unchosen << false << ""
                                        << "" << QByteArray() << msgAnchor;
}

void HtmlTest::anchorBuildsLinkOrNamedPointOrNamesMissingInput()
{
    html::AnchorInputs in;
    QFETCH(AnchorMode, mode);
    QFETCH(bool, graphic);
    QFETCH(QString, source);
    QFETCH(QString, target);
    in.mode = mode;
    in.graphic = graphic;
    in.source = source;
    in.target = target;
    compareOutcome(html::anchor(in));
}

void HtmlTest::addressWrapsTextInAddressBlock_data()
{
    QTest::addColumn<QString>("text");
    addOutcomeColumns();
    QTest::newRow("contact line") << "You can email me at me@example.org"
                                  << QByteArray(
                                         "<ADDRESS>You can email me at me@example.org</ADDRESS>")
                                  << QString();
    QTest::newRow("one space") << " " << QByteArray("<ADDRESS> </ADDRESS>") << QString();
    // The text may hold tags and line ends of its own; both pass through untouched.
    QTest::newRow("markup and line ends unchanged")
        << "<A HREF=\"mailto:x\">x</A>\r\nnext"
        << QByteArray("<ADDRESS><A HREF=\"mailto:x\">x</A>\r\nnext</ADDRESS>") << QString();
    QTest::newRow("empty") << "" << QByteArray() << msgAddress;
}

void HtmlTest::addressWrapsTextInAddressBlock()
{
    QFETCH(QString, text);
    compareOutcome(html::address(text));
}

void HtmlTest::itemListOpensWritesAndClosesItems_data()
{
    QTest::addColumn<ItemList>("list");
    QTest::addColumn<ListStep>("step");
    QTest::addColumn<QString>("entry");
    addOutcomeColumns();
    const struct {
        const char *name;
        ItemList list;
        QByteArray tag;
        QString message;
    } lists[] = {{"numbered", ItemList::Numbered, "OL", msgNumbered},
                 {"bulleted", ItemList::Bulleted, "UL", msgBulleted}};
    // The same seven cases run for both lists. The list name starts each row name, which keeps the
    // names distinct.
    for (const auto &l : lists) {
        // The leading line end puts the opening tag on a new line. For the numbered list the whole
        // fragment is "\r\n<OL>\r\n<LI> one\r\n".
        QTest::addRow("%s: first item opens the list on a line of its own", l.name)
            << l.list << ListStep::First << "one"
            << "\r\n<" + l.tag + ">\r\n<LI> one\r\n"
            << QString();
        QTest::addRow("%s: further item", l.name)
            << l.list << ListStep::Further << "two" << QByteArray("<LI> two\r\n") << QString();
        // A line end inside the entry stays, and the item still gets its own after it.
        QTest::addRow("%s: item over two lines", l.name)
            << l.list << ListStep::Further << "two\r\nlines" << QByteArray("<LI> two\r\nlines\r\n")
            << QString();
        QTest::addRow("%s: last item closes the list without a line end", l.name)
            << l.list << ListStep::Last << "three"
            << "<LI> three\r\n</" + l.tag + ">" << QString();
        // An empty entry is an error for the first and further steps, but on the last step it
        // means there is nothing more to add. The closing tag is then followed by a line end,
        // unlike the row above, where the last item is written too.
        QTest::addRow("%s: empty last entry only closes the list", l.name)
            << l.list << ListStep::Last << ""
            << "</" + l.tag + ">\r\n"
            << QString();
        QTest::addRow("%s: empty first entry", l.name)
            << l.list << ListStep::First << "" << QByteArray() << l.message;
        QTest::addRow("%s: empty further entry", l.name)
            << l.list << ListStep::Further << "" << QByteArray() << l.message;
    }
}

void HtmlTest::itemListOpensWritesAndClosesItems()
{
    QFETCH(ItemList, list);
    QFETCH(ListStep, step);
    QFETCH(QString, entry);
    compareOutcome(html::listItem(list, step, entry));
}

void HtmlTest::descriptiveListOpensWritesAndClosesEntries_data()
{
    QTest::addColumn<ListStep>("step");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("text");
    addOutcomeColumns();
    QTest::newRow("first entry opens the list")
        << ListStep::First << "Tea"
        << "A drink" << QByteArray("\r\n<DL>\r\n<DT> Tea\r\n<DD> A drink\r\n") << QString();
    QTest::newRow("further entry")
        << ListStep::Further << "Milk"
        << "White" << QByteArray("<DT> Milk\r\n<DD> White\r\n") << QString();
    // Here the closing tag is followed by a line end even when an entry is written before it,
    // which differs from the numbered and bulleted lists.
    QTest::newRow("last entry, then the closing tag")
        << ListStep::Last << "Water"
        << "Clear" << QByteArray("<DT> Water\r\n<DD> Clear\r\n</DL>\r\n") << QString();
    // On the last step an entry is written only if both boxes are filled. With one of them empty
    // the other is dropped without a message, so "Clear" does not appear in the fragment.
    QTest::newRow("last without a topic: only the closing tag")
        << ListStep::Last << ""
        << "Clear" << QByteArray("</DL>\r\n") << QString();
    QTest::newRow("last without a text: only the closing tag")
        << ListStep::Last << "Water"
        << "" << QByteArray("</DL>\r\n") << QString();
    QTest::newRow("first without a topic") << ListStep::First << ""
                                           << "A drink" << QByteArray() << msgTopic;
    // The topic is checked before the text.
    QTest::newRow("first without either: the topic first") << ListStep::First << ""
                                                           << "" << QByteArray() << msgTopic;
    QTest::newRow("further without a text") << ListStep::Further << "Milk"
                                            << "" << QByteArray() << msgListText;
}

void HtmlTest::descriptiveListOpensWritesAndClosesEntries()
{
    QFETCH(ListStep, step);
    QFETCH(QString, topic);
    QFETCH(QString, text);
    compareOutcome(html::descriptiveEntry(step, topic, text));
}

// Runs the slots without creating an application object, which is enough because these tests only
// build and compare strings. A test that needs widgets or an event loop would need a different
// main macro.
QTEST_APPLESS_MAIN(HtmlTest)
#include "tst_html.moc"
