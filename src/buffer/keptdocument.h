// SPDX-License-Identifier: GPL-3.0-or-later
// The document a whole-document replacement (New, Open, a recovered text) put aside, so that
// Undo right after it shows that document again and Redo the one that replaced it, each with
// its caret, scroll place, undo history and label (the name the caption shows). One level:
// a further replacement, or the first change to the document on show, forgets it.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QsciScintillaBase;

class KeptDocument {
public:
    explicit KeptDocument(QsciScintillaBase &view) : m_view(view) {}
    KeptDocument(const KeptDocument &) = delete;
    KeptDocument &operator=(const KeptDocument &) = delete;
    ~KeptDocument() { forget(); }

    // A document and where the view stood in it, held by a reference of its own.
    struct Place {
        void *document = nullptr;
        QString label;
        long anchor = 0;
        long caret = 0;
        long firstLine = 0;
        long xOffset = 0;
    };
    // Takes hold of the document on show, under label, before another takes its place.
    Place holdShown(const QString &label) const;
    // Keeps held for Undo, in place of anything kept before; shownLabel names the
    // document that has replaced it in the view.
    void keep(const Place &held, const QString &shownLabel);

    bool isKept() const { return m_kept.document != nullptr; }
    // Whether Undo, or Redo, would show the kept document.
    bool showsOnUndo() const { return m_for == For::Undo; }
    bool showsOnRedo() const { return m_for == For::Redo; }

    // Shows the kept document in the view and keeps the one it replaces in its stead, for
    // the opposite step. setUp runs once the document is in the view, before its caret and
    // scroll place are restored. Returns the label of the document now on show.
    QString swap(const std::function<void()> &setUp);

    // Lets the kept document go; true when there was one.
    bool forget();

    // A copy of the kept document's bytes and its label, for keeping the text as the editor
    // ends. The view briefly shows that document, with no signal heard, and then the
    // present one again, with its caret at the start. Empty when nothing is kept or there
    // is no memory for the copy.
    QByteArray text(QString *label) const;

private:
    enum class For { Nothing, Undo, Redo };
    QsciScintillaBase &m_view;
    Place m_kept;
    For m_for = For::Nothing;
    QString m_shownLabel;
};
