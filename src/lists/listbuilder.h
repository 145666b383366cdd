// SPDX-License-Identifier: GPL-3.0-or-later
// The list builders: windows that write a list into the document one item per click, the
// first item opening the list and the last one closing it. ListBuilder holds what all
// three windows share; ItemList is the one-entry design of the numbered and bulleted lists.
#pragma once

#include "dialogbase/dialog.h"
#include "html/fragments.h"
#include "widgets/twips.h"

#include <QString>

#include <array>

class Frame3D;
class QLabel;
class QPlainTextEdit;

class ListBuilder : public Dialog {
    Q_OBJECT
public:
    using Dialog::Dialog;

protected:
    // A framed picture that only decorates the window, drawn at its place's size.
    QLabel *addPicture(const QString &name, const QString &resource, double left, double top,
                       double width, double height, QWidget *container);
    // A single-line box as tall as a multi-line one; its text stands at the top.
    QLineEdit *addTallLineEdit(const QString &name, double left, double top, double width,
                               double height, QWidget *container);
    // Called once every control is in place.
    void finishLayout();
};

struct ItemListDesign {
    enum Button { First, Further, Last, Done };
    struct Control {
        const char *name;
        QString caption;
        twips::Rect place;
    };

    const char *window;
    QString caption;
    double width, height;
    html::ItemList list;
    bool multiLineEntry;
    Control entryFrame;
    twips::Rect entry;
    std::array<Control, 4> buttons; // indexed by Button
    std::array<Button, 4> tabOrder; // after the entry box
    Control helpFrame;
    twips::Rect help;
    Control pictureFrame;
    QString picture; // resource path
};

// The numbered and bulleted list windows: one entry box, four buttons.
class ItemList : public ListBuilder {
    Q_OBJECT
public:
    ItemList(const ItemListDesign &design, DocumentBuffer *document, Platform &platform,
             QWidget *parent);

    // The help text that both one-entry windows show.
    static QString helpText();

protected:
    // Takes the document's selected text into the entry box.
    void load() override;

private:
    // The entry exactly as it will be written; line ends inside it are CR LF.
    QString entryText() const;
    void writeItem(html::ListStep step);
    void clearEntry();

    html::ItemList m_list;
    QWidget *m_entry = nullptr;
    QPlainTextEdit *m_multiLine = nullptr;
    // What the multi-line box was given and how it showed it, so the line ends of the
    // given text reach the document as they were.
    QString m_given;
    QString m_shownGiven;
    QLineEdit *m_singleLine = nullptr;
};
