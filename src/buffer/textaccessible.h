// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader sees of the document buffer: its text in characters, the caret, the
// selection and the changes, at a cost that does not grow with the document.
#pragma once

#include <QAccessibleWidget>
#include <QObject>
#include <QString>
#include <QTimer>

class DocumentBuffer;

// Converts between the buffer's byte positions and the character offsets assistive
// technology counts in (Unicode characters; CR and LF one each), and turns the buffer's
// changes, caret moves and selection changes into accessibility events. Works only while
// active: inactive it keeps no index and asks the component for no notifications.
class TextAccessibility : public QObject {
    Q_OBJECT
public:
    explicit TextAccessibility(DocumentBuffer *buffer);

    void setActive(bool active);
    // The component's change notifications this needs while active.
    static unsigned long modificationMask();

    // Both clamp out-of-range arguments to the text.
    qint64 offsetOfPosition(qint64 position) const;
    qint64 positionOfOffset(qint64 offset) const;
    qint64 characterCount() const;
    // The text between two byte positions, decoded in the buffer's mode.
    QString textBetween(qint64 start, qint64 end) const;

    // The buffer swaps whole documents in without change notifications; it tells this
    // before and after.
    void documentAboutToBeReplaced();
    void documentReplaced();

    // Sends the event of a change that has finished, then the caret and selection events.
    void flush();

private:
    void modified(int position, int type, int length);
    void updated();
    void sendPendingChange();
    void sendCaretAndSelection();
    void ensureIndex() const;
    bool isUtf8() const;

    struct Change {
        enum Kind { None, Insert, Remove, Update } kind = None;
        qint64 offset = 0;
        qint64 insertPosition = 0;
        qint64 insertLength = 0;
        QString removed;
    };

    DocumentBuffer *m_buffer;
    bool m_active = false;
    Change m_pending;
    QTimer m_flushTimer;
    // The last offset converted, reused as a start for the next conversion on its line,
    // so that typing in a long line does not count the whole line again.
    mutable qint64 m_anchorPosition = -1;
    mutable qint64 m_anchorOffset = 0;
    qint64 m_caretOffset = -1;
    qint64 m_selectionStart = -1;
    qint64 m_selectionEnd = -1;
    QString m_replacedText;
};

// The accessible interface of the document buffer while assistive technology is active.
class TextAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    TextAccessible(DocumentBuffer *buffer, TextAccessibility *tracker);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    DocumentBuffer *buffer() const;
    // The byte range of the unit around a position; false where there is none.
    bool unitAt(qint64 position, QAccessible::TextBoundaryType boundaryType, qint64 *start,
                qint64 *end) const;
    // The byte position of an offset a reader asked about, or -1 when it lies outside the
    // text (-1 itself stands for the end, as Qt's own text interfaces take it).
    qint64 askedPosition(int offset) const;
    QString unitText(qint64 start, qint64 end, int *startOffset, int *endOffset) const;
    QList<QPair<qint64, qint64>> selections() const;
    qint64 positionAfter(qint64 position) const;
    bool isLineEnd(qint64 position) const;
    // The position whose unit a query at a position answers with (-1 stays -1).
    qint64 unitPosition(qint64 position, QAccessible::TextBoundaryType boundaryType) const;
    qint64 positionBefore(qint64 position) const;

    TextAccessibility *m_tracker;
};

// The viewport Text1 draws in: part of the text box, never focused on its own.
class ViewportAccessible : public QAccessibleWidget {
public:
    explicit ViewportAccessible(QWidget *viewport);
    QAccessible::State state() const override;
};
