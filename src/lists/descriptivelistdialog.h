// SPDX-License-Identifier: GPL-3.0-or-later
// The "Descriptive List" window (Descriptive): writes a definition list into the document one topic
// and its list text at a time.
#pragma once

#include "lists/listbuilder.h"

class DescriptiveListDialog : public ListBuilder {
    Q_OBJECT
public:
    DescriptiveListDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);

    static QString helpText();

private:
    void writeEntry(html::ListStep step);

    QLineEdit *m_topic = nullptr;
    QLineEdit *m_listText = nullptr;
};
