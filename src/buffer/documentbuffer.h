// SPDX-License-Identifier: GPL-3.0-or-later
// The document buffer: the multi-line text box that holds the whole document as bytes.
// Every other module reads and changes the document only through the operations here.
#pragma once

#include <Qsci/qsciscintilla.h>

#include "buffer/busypointer.h"
#include "buffer/keptdocument.h"
#include "buffer/loadstatus.h"
#include "buffer/memoryguard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class AccessibleFactory;
class ColouringControl;
class GapPlacement;
class Platform;
class TextAccessibility;
namespace fileio {
class ReadableFile;
}
namespace DocumentLoader {
struct Result;
}

class DocumentBuffer : public QsciScintilla {
    Q_OBJECT
public:
    explicit DocumentBuffer(QWidget *parent);
    ~DocumentBuffer() override;

    // Where a middle click's paste comes from: the platform's primary selection. Without
    // one the component handles the click by itself.
    void setPlatform(Platform *platform) { m_platform = platform; }

    // The selected bytes, empty when nothing is selected.
    QByteArray selectedBytes() const;
    // Replaces the selection (or inserts at the caret) as one undo step; afterwards the
    // caret stands after the new bytes and nothing is selected.
    void replaceSelectionBytes(const QByteArray &bytes);
    // Text from a dialog, the clipboard or the keyboard, encoded in the buffer's mode.
    void replaceSelectionText(const QString &text);
    // Text pasted from another program (the clipboard, the X primary selection), which
    // carries LF line ends: it goes in with the document's CR LF, as replaceSelectionText.
    // Text that would put more in long lines than an open takes (see
    // linecolouring::longLinesUpTo) is refused with pasteRefused, the document unchanged.
    void pasteText(const QString &text);

    // Caret offset in bytes from the start; CR and LF count one each.
    qint64 selectionStart() const;
    qint64 selectionLength() const;
    // Moves the caret and leaves nothing selected.
    void setSelectionStart(qint64 offset);
    void selectRange(qint64 start, qint64 length);

    // The whole document, byte for byte.
    QByteArray wholeText() const;
    // The same without a copy; valid until the document next changes. It closes the
    // component's gap, which costs a move of the text after the last change.
    QByteArrayView textView() const;
    // A range of the document without a copy, valid until the document next changes;
    // cheap when the last change was at its end.
    QByteArrayView rangeView(qint64 start, qint64 length) const;
    qint64 length() const;
    // Replaces the whole document with the content of file, read to its end, or with
    // bytes; the new document's undo history starts afresh. The document it replaces is put
    // aside with its caret, scroll place and undo history until the new one is changed
    // (see keptdocument.h): Undo shows the kept one again and Redo the new one, each time
    // giving its label (the name the caption shows) to documentRestored. One level: a
    // further replacement forgets it. On any outcome but Loaded the document, its
    // selection, its history and the kept document are exactly as they were. limit is the
    // largest document taken, by default all the component holds.
    LoadStatus loadKeepingPrevious(fileio::ReadableFile &file, const QString &previousLabel,
                                   const QString &label, qint64 limit = maximumLength());
    LoadStatus setWholeTextKeepingPrevious(QByteArrayView bytes, const QString &previousLabel,
                                           const QString &label);
    // The same with a document read already, as an early load gives it (see earlyload.h).
    LoadStatus takeKeepingPrevious(DocumentLoader::Result &&loaded, const QString &previousLabel,
                                   const QString &label)
    {
        return replaceWith(std::move(loaded), previousLabel, label);
    }

    // The document a replacement put aside, which Undo or Redo would show again: whether
    // there is one, and a copy of its bytes with its label. The copy briefly shows that
    // document in the view and then the present one again, with its caret at the start:
    // for keeping the text as the editor ends.
    bool hasKeptDocument() const { return m_kept.isKept(); }
    QByteArray keptDocumentText(QString *label) const { return m_kept.text(label); }
    // Lets the kept document go for good, as the first edit of the one on show does; Undo
    // and Redo then reach only the text's own edits.
    void forgetKeptDocument();

    // Undo and Redo reach back to a replaced document as well. These hide the component's
    // own availability tests, which know only the text's edits.
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    void undo() override;
    void redo() override;

    // True when the document is shown as UTF-8, false in the single-byte mode.
    bool isUtf8() const;
    // Converts between the buffer's bytes and display text in its current mode (see
    // encoding.h).
    QByteArray encode(const QString &text) const;
    QString decode(const QByteArray &bytes) const;

    // True when the document is shown in HTML colours; decided as each document is set,
    // by its size.
    bool isColoured() const;

    double fontSize() const;
    void setFontSize(double points);
    static double smallestFontSize() { return 1.0; }

    // The largest document the component accepts.
    static qint64 maximumLength();

    // What keeps the text's gap at the caret; hold it while reading the bytes off the main
    // thread.
    GapPlacement *gapPlacement() const { return m_gapPlacement; }

    // Reports the next change of the text shown, once, with textChanging: an edit, Undo or
    // Redo, or another document shown in its place. Until then each change costs one call
    // more.
    void reportNextChange();

    // Selects the whole document; a selection too large to offer to other programs stays
    // selected all the same (see memoryRanOut).
    void selectAll(bool select = true) override;

signals:
    // Pointer movement over the text, for the status hint.
    void pointerMoved();
    // The cut, copy and paste keys the text box would otherwise handle on its own.
    void cutRequested();
    void copyRequested();
    void pasteRequested();
    // An action of the text box ran out of memory and was given up; the document is as it
    // was before it.
    void memoryRanOut();
    // Undo or Redo brought back a whole document that another had replaced.
    void documentRestored(const QString &label);
    // The text shown is about to change (see reportNextChange); the text must not be
    // changed from here.
    void textChanging();
    // A whole-document replacement begins, and has ended with the new document on show;
    // the one it replaced is put aside for Undo.
    void documentAboutToBeReplaced();
    void documentReplaced();
    // The document put aside for Undo or Redo is gone for good.
    void keptDocumentForgotten();
    // A paste, or text dropped from another program, was refused: its lines would be
    // longer than the text box can show.
    void pasteRefused();

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Text dragged in from another program, encoded in the buffer's mode like typed text.
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    // The selection as offered to other programs (the X primary selection, a drag): the
    // bytes are kept as they are and turned into text only when a program asks for it.
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;

private:
    // False when putting bytes in place of [start, end) would hold more in long lines than
    // an open takes and more than the document holds now.
    bool keepsLongLinesWithin(qint64 start, qint64 end, QByteArrayView bytes) const;
    void applyModificationEvents();
    void reportChange();
    bool m_reportChange = false;
    MemoryGuard m_memoryGuard{*this, [this] { emit memoryRanOut(); }};
    // Shows a document that the loader built in place of the present one, which is kept
    // under previousLabel; the new one is named label.
    LoadStatus replaceWith(DocumentLoader::Result &&loaded, const QString &previousLabel,
                           const QString &label);
    // Shows a document that the loader built, in place of the present one.
    void takeLoaded(DocumentLoader::Result &&loaded);
    void applyFont();
    // Types bytes at a plain caret in a document with a long line, laying the line out
    // once; false where the key is left to the text box.
    bool typeIntoLongLine(const QByteArray &bytes);

    // Shows the kept document in place of the one on show, which is kept in its stead.
    void showKept();
    KeptDocument m_kept{*this};
    // Shows the busy pointer until the next paint when the caret's line is so long that
    // laying it out takes a noticeable time.
    void expectLongLayout();
    void endLongLayout();
    BusyPointer m_busyPointer;
    double m_fontSize = 9.75;
    std::unique_ptr<ColouringControl> m_colouring;
    Platform *m_platform = nullptr;
    TextAccessibility *m_accessibility = nullptr;
    std::unique_ptr<AccessibleFactory> m_accessibleFactory;
    GapPlacement *m_gapPlacement = nullptr;
};
