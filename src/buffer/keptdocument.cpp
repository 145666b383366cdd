// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/keptdocument.h"

#include <Qsci/qsciscintillabase.h>

#include <QSignalBlocker>

#include <new>
#include <utility>

using Sci = QsciScintillaBase;

KeptDocument::Place KeptDocument::holdShown(const QString &label) const
{
    Place place;
    place.document = reinterpret_cast<void *>(m_view.SendScintilla(Sci::SCI_GETDOCPOINTER));
    // A reference of its own keeps the document alive once the view lets go of it.
    m_view.SendScintilla(Sci::SCI_ADDREFDOCUMENT, 0UL, place.document);
    place.label = label;
    place.anchor = m_view.SendScintilla(Sci::SCI_GETANCHOR);
    place.caret = m_view.SendScintilla(Sci::SCI_GETCURRENTPOS);
    place.firstLine = m_view.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    place.xOffset = m_view.SendScintilla(Sci::SCI_GETXOFFSET);
    return place;
}

void KeptDocument::keep(const Place &held, const QString &shownLabel)
{
    forget();
    m_kept = held;
    m_for = For::Undo;
    m_shownLabel = shownLabel;
}

QString KeptDocument::swap(const std::function<void()> &setUp)
{
    const Place shown = holdShown(m_shownLabel);
    const Place wanted = std::exchange(m_kept, shown);
    m_view.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, wanted.document);
    m_view.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, wanted.document);
    // The document keeps its own line-end mode and character set.
    setUp();
    m_view.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(wanted.anchor), wanted.caret);
    m_view.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(wanted.firstLine));
    m_view.SendScintilla(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(wanted.xOffset));
    // From here the first change to the document shown forgets the other one.
    m_view.SendScintilla(Sci::SCI_SETSAVEPOINT);
    m_shownLabel = wanted.label;
    m_for = m_for == For::Undo ? For::Redo : For::Undo;
    return wanted.label;
}

bool KeptDocument::forget()
{
    const bool had = m_kept.document != nullptr;
    if (had)
        m_view.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, m_kept.document);
    m_kept = Place();
    m_for = For::Nothing;
    return had;
}

QByteArray KeptDocument::text(QString *label) const
{
    if (!m_kept.document)
        return QByteArray();
    if (label)
        *label = m_kept.label;
    // Nothing may hear of the swap: a notification of a changed document would forget the
    // one that is being read.
    const QSignalBlocker quiet(&m_view);
    void *shown = m_view.SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
    m_view.SendScintilla(Sci::SCI_ADDREFDOCUMENT, 0UL, shown);
    m_view.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, m_kept.document);
    QByteArray bytes;
    try {
        const long size = m_view.SendScintilla(Sci::SCI_GETLENGTH);
        const char *data =
            static_cast<const char *>(m_view.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
        bytes = QByteArray(data, size);
    } catch (const std::bad_alloc &) {
    }
    m_view.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, shown);
    m_view.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, shown);
    return bytes;
}
