// SPDX-License-Identifier: GPL-3.0-or-later
// The aids of the text box a hand-coder turns on from its context menu: line numbers, word
// wrap, tag completion, closing tags and spelling. Each is off until turned on, and while
// it is off the text box types, shows and keeps exactly what it does without it. None
// changes a byte but by an explicit choice (a chosen completion, a closing tag), each
// such choice one undo step.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class DocumentBuffer;
class QTimer;
namespace spelling {
class Dictionary;
}

enum class Aid { LineNumbers, WordWrap, CompleteTags, CloseTags, Spelling };

class EditorAids : public QObject {
    Q_OBJECT
public:
    explicit EditorAids(DocumentBuffer *text);
    ~EditorAids() override;

    static constexpr int count = 5;
    // The name the aid is kept under in the settings file.
    static const char *key(Aid aid);

    bool isOn(Aid aid) const { return m_on[index(aid)]; }
    void setOn(Aid aid, bool on);

    // False when the aid cannot be turned on at all (spelling without a dictionary).
    bool isAvailable(Aid aid);
    // Why the aid is unavailable, or why, though on, it does nothing for the document
    // shown; empty when it works.
    QString note(Aid aid);

    // The indicator that marks the words the dictionary does not know.
    static constexpr int spellingIndicator = 9;
    // Marks the unknown words of the lines now shown (the check runs by itself a moment
    // after the text or the view changes).
    void checkShownSpelling();
    // The marked word at the byte offset: its start and length; length 0 for none.
    std::pair<qint64, qint64> misspeltWordAt(qint64 offset) const;
    // The bytes there as text, in the document's mode.
    QString textAt(qint64 start, qint64 length) const;
    QStringList suggestions(const QString &word);
    // Adds the word to the user's word list and unmarks it in the lines shown.
    void addToDictionary(const QString &word);

    // The longest line word wrap and spelling work with: a document with a longer line stays
    // unwrapped, and such a line unchecked.
    static qint64 longestWrappedLine();
    // The largest document word wrap works with.
    static qint64 largestWrappedDocument();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    static int index(Aid aid) { return static_cast<int>(aid); }
    void applyLineNumbers();
    void applyWrap();
    void updateShown(int updated);
    void charAdded(int ch);
    bool closeTag();
    void showList(const QByteArray &list, int typed);
    spelling::Dictionary *dictionary();
    QByteArray before(qint64 caret, qint64 span) const;

    DocumentBuffer *m_text;
    std::array<bool, count> m_on{};
    // What the line number margin was last sized for.
    int m_digits = 0;
    double m_marginFont = 0;
    // The document shown when the view last updated, and whether it can be wrapped.
    void *m_document = nullptr;
    bool m_wrapWithheld = false;
    // The kind of list shown: element names or a start tag's attributes.
    enum class ListKind { None, Elements, Attributes };
    ListKind m_list = ListKind::None;
    QByteArray m_listElement;
    long m_listStart = -1; // where the name the list completes begins
    std::unique_ptr<spelling::Dictionary> m_dictionary;
    QTimer *m_spellTimer;
};
