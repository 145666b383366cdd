// SPDX-License-Identifier: GPL-3.0-or-later
// What the text just before the caret says about the markup the caret stands in: inside a
// start tag (and of which element), inside a comment, or in the page's text. Used by the
// tag completion and the closing of tags. The look back is bounded, so a key costs the
// same in a short line and a long one; a construct that began further back is not seen.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tagcontext {

// How far back from the caret the text is looked at.
constexpr qsizetype lookBack = 4096;

// Where the caret stands in the markup.
enum class Place {
    Other,             // text, a comment, an end tag, a declaration, a value
    TagName,           // right after the element's name in a start tag ("<P")
    BetweenAttributes, // inside a start tag, after white space outside any value
    InAttribute,       // inside a start tag, in an attribute's name or an unquoted value
};

struct Context {
    Place place = Place::Other;
    QByteArray element; // the element's name as typed, for any place but Other
};

// The context at the end of before (the text up to the caret, at most lookBack bytes).
Context at(QByteArrayView before);

// True when before ends inside a comment begun in it.
bool inComment(QByteArrayView before);

// The element names offered after "<", upper case, sorted.
const QList<QByteArray> &elementNames();
// The attributes offered in a start tag of the element (any case), upper case, sorted;
// the attributes every element has when it is not known.
QList<QByteArray> attributeNames(QByteArrayView element);
// True for an element that has no end tag (BR, IMG, ...), in any case.
bool isVoid(QByteArrayView element);

// The names in the case of the one letter given: lower case for a lower-case letter.
QByteArray listInCaseOf(const QList<QByteArray> &names, char letter);

} // namespace tagcontext
