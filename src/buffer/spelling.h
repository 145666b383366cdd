// SPDX-License-Identifier: GPL-3.0-or-later
// Spelling: the words of the page's text, and a dictionary to check them against.
//
// The words are those of the text a browser shows: not in tags (names, attribute names or
// values), entities, comments, declarations, scripts or style sheets. The dictionary is
// Enchant's for the language of the environment (LC_ALL, LC_MESSAGES, LANG; English for
// the C locale), with the user's own word list.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace spelling {

// (start, length) in bytes.
struct Word {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const Word &, const Word &) = default;
};

// The words of the page's text in text, whose first byte stands in running text (outside
// any tag, comment, script or style sheet), that end after from. A word is a run of
// letters, with apostrophes inside; a run with a digit or an underscore in it is no word.
// Bytes from 0x80 on count as letters, so UTF-8 and single-byte text both work.
QList<Word> textWords(QByteArrayView text, qsizetype from = 0);

// Where the text's running text may be taken to begin for a scan that reaches a byte at
// offset at: the start of the tag, comment, script or style sheet at stands in if it
// began in text, else at itself. text holds what comes before at (the look back).
qsizetype restartBefore(QByteArrayView text);

// The language the dictionary is for, as Enchant names it ("en_US").
QString languageFromEnvironment();

// One dictionary of Enchant.
class Dictionary {
public:
    explicit Dictionary(const QString &language = languageFromEnvironment());
    ~Dictionary();
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    bool isAvailable() const { return m_dict != nullptr; }
    QString language() const { return m_language; }
    // Why there is no dictionary; empty when there is one.
    QString unavailableReason() const { return m_reason; }

    // True for a word the dictionary knows, or when there is no dictionary.
    bool knows(const QString &word) const;
    QStringList suggestions(const QString &word) const;
    // Into the user's own word list, kept by Enchant for the next run too.
    void add(const QString &word);

private:
    struct Broker;
    std::unique_ptr<Broker> m_broker;
    void *m_dict = nullptr;
    QString m_language;
    QString m_reason;
};

} // namespace spelling
