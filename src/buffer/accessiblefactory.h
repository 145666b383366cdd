// SPDX-License-Identifier: GPL-3.0-or-later
// Which accessible interface the text box gets. QScintilla's own converts and counts every
// character from the start of the document on each edit, caret move and query, and crashes
// on offsets at or past the end. While no assistive technology is active the text box gets
// a plain widget interface, which costs nothing; once one is, the editor's own
// (textaccessible.h), which counts from the line the offset stands on. The choice follows
// assistive technology as it comes and goes.
#pragma once

#include <QAccessible>

class DocumentBuffer;
class TextAccessibility;

class AccessibleFactory : private QAccessible::ActivationObserver {
public:
    // For buffer, whose accessible text is text; installs the factory the first time.
    AccessibleFactory(DocumentBuffer &buffer, TextAccessibility &text);
    AccessibleFactory(const AccessibleFactory &) = delete;
    AccessibleFactory &operator=(const AccessibleFactory &) = delete;
    ~AccessibleFactory() override;

    // Sets the accessible text to the present state and follows it from here.
    void start();

private:
    static QAccessibleInterface *interfaceFor(const QString &className, QObject *object);
    void accessibilityActiveChanged(bool active) override;

    DocumentBuffer &m_buffer;
    TextAccessibility &m_text;
    bool m_active;
};
