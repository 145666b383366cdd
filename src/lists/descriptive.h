// The "Descriptive List" window: writes a definition list into the document one topic and
// its list text at a time.
#pragma once

#include "listbuilder.h"

class Descriptive : public ListBuilder {
    Q_OBJECT
public:
    Descriptive(DocumentBuffer *document, Platform &platform, QWidget *parent);

    static QString helpText();

private:
    void writeEntry(const QString &before);
    void writeLastEntry();

    QLineEdit *m_topic = nullptr;
    QLineEdit *m_listText = nullptr;
};
