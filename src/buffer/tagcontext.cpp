// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/tagcontext.h"

#include <algorithm>
#include <map>

namespace tagcontext {

namespace {

// Tells where in a start tag the end of a text stands, and holds the tables of HTML element and
// attribute names. at cuts the text to its last part, gives up inside a comment, then hands one
// "<" after another, from the last backwards, to readOpenTag, whose answer settles the matter or
// sends it further back. The tables are in upper case: attributeNames and isVoid fold the element
// they are given, so the name in a Context can be passed as it was typed.
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNameChar(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_' || c == '.';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// For at, Open and Closed both end the search, the first with a context and the second with an
// empty one; NoTag moves it to an earlier "<".
enum class Read { Open, Closed, NoTag };

// Reads a start tag from its "<" to the end of the text: still open at the end (out says
// where the end stands), closed by a ">" or "/" before it, or no start tag at all.
Read readOpenTag(QByteArrayView text, Context &out)
{
    qsizetype i = 1;
    const qsizetype n = text.size();
    // An end tag or a declaration is NoTag as well, since "/" and "!" are no letters. After
    // "<p>x</p" the search so goes on to "<p>", which is Closed.
    if (i >= n || !isLetter(text[i]))
        return Read::NoTag;
    while (i < n && isNameChar(text[i]))
        ++i;
    out.element = text.sliced(1, i - 1).toByteArray();
    if (i == n) {
        out.place = Place::TagName;
        return Read::Open;
    }
    auto endsTag = [](char c) { return c == '>' || c == '/'; };
    // Attributes: white space, a name, and optionally = and a value.
    for (;;) {
        // i is below n at the start of each round: every path back here has either just tested for
        // the end or left i on a byte before it. text[i] relies on that.
        if (endsTag(text[i]))
            return Read::Closed;
        if (!isSpace(text[i]))
            return Read::NoTag; // "<B&", "<B\"": no tag
        while (i < n && isSpace(text[i]))
            ++i;
        if (i == n) {
            out.place = Place::BetweenAttributes;
            return Read::Open;
        }
        const char c = text[i];
        if (endsTag(c))
            return Read::Closed;
        // An attribute's name begins with a letter ("a<b && c" in a script is no tag).
        if (!isLetter(c) && c != '_' && c != ':' && c != '@')
            return Read::NoTag;
        while (i < n && (isNameChar(text[i]) || text[i] == '@'))
            ++i;
        if (i == n) {
            out.place = Place::InAttribute;
            return Read::Open;
        }
        // j looks ahead for "=" while i stays behind the name. In "<input checked name" i stays at
        // 14, the space, and j stops at 15; the next round needs that space, for without white
        // space before an attribute it answers NoTag.
        qsizetype j = i;
        while (j < n && isSpace(text[j]))
            ++j;
        if (j == n) {
            out.place = Place::BetweenAttributes;
            return Read::Open;
        }
        if (text[j] != '=')
            continue; // the next attribute, after the white space at i
        i = j + 1;
        while (i < n && isSpace(text[i]))
            ++i;
        if (i == n)
            return Read::NoTag; // waiting for a value
        const char quote = text[i];
        if (quote == '"' || quote == '\'') {
            // Jumping to the closing quote keeps a ">" or "/" inside the value from ending the
            // tag.
            const qsizetype close = text.indexOf(quote, i + 1);
            if (close < 0)
                return Read::NoTag; // inside the value
            i = close + 1;
        } else {
            // A "/" does not end an unquoted value, so href=a/b is read whole. A quote, "<" or "`"
            // stops it, and the next round then answers NoTag.
            while (i < n && !isSpace(text[i]) && text[i] != '>' && text[i] != '"' &&
                   text[i] != '\'' && text[i] != '<' && text[i] != '`')
                ++i;
        }
        // Right behind a value, quoted or not, the end still belongs to that attribute: white
        // space must come before another can begin.
        if (i == n) {
            out.place = Place::InAttribute;
            return Read::Open;
        }
    }
}

} // namespace

bool inComment(QByteArrayView before)
{
    const qsizetype open = before.lastIndexOf(QByteArrayView("<!--"));
    return open >= 0 && before.indexOf(QByteArrayView("-->"), open + 4) < 0;
}

Context at(QByteArrayView before)
{
    // Bounds the work of a call however long the document is; a tag or comment that begins further
    // back is not seen.
    if (before.size() > lookBack)
        before = before.last(lookBack);
    if (inComment(before))
        return {};
    // The last "<" that begins a start tag still open at the end. A "<" that begins no
    // tag (one inside a quoted value, "a<b" in a script) leaves the look to an earlier
    // one, a tag that has closed ends it; a few such looks at most.
    qsizetype from = before.size();
    // The test of from matters when a "<" at 0 was no tag: from - 1 would be -1, which Qt takes as
    // the last byte, and the search would begin again at the end.
    for (int looks = 0; looks < 16 && from > 0; ++looks) {
        from = before.lastIndexOf('<', from - 1);
        if (from < 0)
            break;
        // A new one for each look, since readOpenTag fills in the element before it may answer
        // NoTag.
        Context context;
        switch (readOpenTag(before.sliced(from), context)) {
        case Read::Open:
            return context;
        case Read::Closed:
            return {};
        case Read::NoTag:
            break;
        }
    }
    return {};
}

// Built and sorted at the first call; the reference stays good for the callers after it.
const QList<QByteArray> &elementNames()
{
    static const QList<QByteArray> names = [] {
        QList<QByteArray> list{
            "A",       "ABBR",     "ADDRESS",    "AREA",       "ARTICLE", "ASIDE",    "AUDIO",
            "B",       "BASE",     "BDO",        "BLOCKQUOTE", "BODY",    "BR",       "BUTTON",
            "CAPTION", "CENTER",   "CITE",       "CODE",       "COL",     "COLGROUP", "DD",
            "DEL",     "DETAILS",  "DFN",        "DIV",        "DL",      "DT",       "EM",
            "EMBED",   "FIELDSET", "FIGCAPTION", "FIGURE",     "FONT",    "FOOTER",   "FORM",
            "FRAME",   "FRAMESET", "H1",         "H2",         "H3",      "H4",       "H5",
            "H6",      "HEAD",     "HEADER",     "HR",         "HTML",    "I",        "IFRAME",
            "IMG",     "INPUT",    "INS",        "KBD",        "LABEL",   "LEGEND",   "LI",
            "LINK",    "MAIN",     "MAP",        "MARK",       "META",    "NAV",      "NOSCRIPT",
            "OBJECT",  "OL",       "OPTGROUP",   "OPTION",     "P",       "PARAM",    "PRE",
            "Q",       "S",        "SAMP",       "SCRIPT",     "SECTION", "SELECT",   "SMALL",
            "SOURCE",  "SPAN",     "STRONG",     "STYLE",      "SUB",     "SUMMARY",  "SUP",
            "TABLE",   "TBODY",    "TD",         "TEXTAREA",   "TFOOT",   "TH",       "THEAD",
            "TIME",    "TITLE",    "TR",         "TRACK",      "TT",      "U",        "UL",
            "VAR",     "VIDEO",    "WBR"};
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}

// Joins the names every element takes with the element's own. "ul" gives the six common ones and
// TYPE, and an element not in the table gives the six alone. Keys added to the table must be in
// upper case to be found.
QList<QByteArray> attributeNames(QByteArrayView element)
{
    static const std::map<QByteArray, QList<QByteArray>> own{
        {"A", {"HREF", "HREFLANG", "NAME", "REL", "TARGET", "TYPE"}},
        {"AREA", {"ALT", "COORDS", "HREF", "SHAPE", "TARGET"}},
        {"AUDIO", {"AUTOPLAY", "CONTROLS", "LOOP", "SRC"}},
        {"BASE", {"HREF", "TARGET"}},
        {"BLOCKQUOTE", {"CITE"}},
        {"BODY", {"ALINK", "BACKGROUND", "BGCOLOR", "LINK", "TEXT", "VLINK"}},
        {"BUTTON", {"DISABLED", "NAME", "TYPE", "VALUE"}},
        {"COL", {"SPAN", "WIDTH"}},
        {"DEL", {"CITE", "DATETIME"}},
        {"DIV", {"ALIGN"}},
        {"EMBED", {"HEIGHT", "SRC", "TYPE", "WIDTH"}},
        {"FONT", {"COLOR", "FACE", "SIZE"}},
        {"FORM", {"ACTION", "ENCTYPE", "METHOD", "NAME", "TARGET"}},
        {"FRAME", {"NAME", "NORESIZE", "SCROLLING", "SRC"}},
        {"H1", {"ALIGN"}},
        {"H2", {"ALIGN"}},
        {"H3", {"ALIGN"}},
        {"H4", {"ALIGN"}},
        {"H5", {"ALIGN"}},
        {"H6", {"ALIGN"}},
        {"HR", {"ALIGN", "NOSHADE", "SIZE", "WIDTH"}},
        {"IFRAME", {"HEIGHT", "NAME", "SRC", "WIDTH"}},
        {"IMG",
         {"ALIGN", "ALT", "BORDER", "HEIGHT", "HSPACE", "ISMAP", "SRC", "USEMAP", "VSPACE",
          "WIDTH"}},
        {"INPUT",
         {"CHECKED", "DISABLED", "MAXLENGTH", "NAME", "READONLY", "SIZE", "SRC", "TYPE", "VALUE"}},
        {"INS", {"CITE", "DATETIME"}},
        {"LABEL", {"FOR"}},
        {"LI", {"TYPE", "VALUE"}},
        {"LINK", {"HREF", "MEDIA", "REL", "TYPE"}},
        {"MAP", {"NAME"}},
        {"META", {"CHARSET", "CONTENT", "HTTP-EQUIV", "NAME"}},
        {"OBJECT", {"DATA", "HEIGHT", "NAME", "TYPE", "WIDTH"}},
        {"OL", {"START", "TYPE"}},
        {"OPTION", {"DISABLED", "SELECTED", "VALUE"}},
        {"P", {"ALIGN"}},
        {"PARAM", {"NAME", "VALUE"}},
        {"Q", {"CITE"}},
        {"SCRIPT", {"ASYNC", "DEFER", "SRC", "TYPE"}},
        {"SELECT", {"DISABLED", "MULTIPLE", "NAME", "SIZE"}},
        {"SOURCE", {"SRC", "TYPE"}},
        {"STYLE", {"MEDIA", "TYPE"}},
        {"TABLE", {"ALIGN", "BGCOLOR", "BORDER", "CELLPADDING", "CELLSPACING", "WIDTH"}},
        {"TD", {"ALIGN", "BGCOLOR", "COLSPAN", "HEIGHT", "NOWRAP", "ROWSPAN", "VALIGN", "WIDTH"}},
        {"TEXTAREA", {"COLS", "DISABLED", "NAME", "READONLY", "ROWS"}},
        {"TH", {"ALIGN", "BGCOLOR", "COLSPAN", "HEIGHT", "NOWRAP", "ROWSPAN", "VALIGN", "WIDTH"}},
        {"TIME", {"DATETIME"}},
        {"TR", {"ALIGN", "BGCOLOR", "VALIGN"}},
        {"TRACK", {"KIND", "LABEL", "SRC", "SRCLANG"}},
        {"UL", {"TYPE"}},
        {"VIDEO", {"AUTOPLAY", "CONTROLS", "HEIGHT", "LOOP", "POSTER", "SRC", "WIDTH"}},
    };
    QList<QByteArray> names{"CLASS", "DIR", "ID", "LANG", "STYLE", "TITLE"};
    const auto found = own.find(element.toByteArray().toUpper());
    if (found != own.end())
        names += found->second;
    // unique drops only equal neighbours, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Matches in any case, "br" as well as "BR".
bool isVoid(QByteArrayView element)
{
    static const QList<QByteArray> empty{"AREA",  "BASE",    "BASEFONT", "BGSOUND", "BR",
                                         "COL",   "EMBED",   "FRAME",    "HR",      "IMG",
                                         "INPUT", "ISINDEX", "KEYGEN",   "LINK",    "META",
                                         "PARAM", "SOURCE",  "SPACER",   "TRACK",   "WBR"};
    return empty.contains(element.toByteArray().toUpper());
}

// Only a letter from a to z asks for lower case: TD and TR with 't' give "td tr". Any other byte
// leaves the names as they are, and no names give an empty list.
QByteArray listInCaseOf(const QList<QByteArray> &names, char letter)
{
    const bool lower = letter >= 'a' && letter <= 'z';
    QByteArray list;
    for (const QByteArray &name : names) {
        if (!list.isEmpty())
            list += ' ';
        list += lower ? name.toLower() : name;
    }
    return list;
}

} // namespace tagcontext
