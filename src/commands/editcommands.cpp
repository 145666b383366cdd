// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/editcommands.h"

#include "buffer/documentbuffer.h"
#include "html/fragments.h"
#include "platform/platform.h"

#include <new>

namespace commands {

void tagWrap(DocumentBuffer &buffer, const QByteArray &open, const QByteArray &close)
{
    const QByteArray selected = buffer.selectedBytes();
    if (selected.isEmpty()) {
        buffer.replaceSelectionBytes(open + close);
        buffer.setSelectionStart(buffer.selectionStart() - close.size());
    } else {
        buffer.replaceSelectionBytes(open + selected + close);
    }
}

void insertFixed(DocumentBuffer &buffer, const QByteArray &text)
{
    buffer.replaceSelectionBytes(text);
}

namespace {

// Puts the selection on the clipboard; false, after saying so, when there is not memory
// enough for its copy. The document is left as it was either way.
bool selectionToClipboard(DocumentBuffer &buffer, Platform &platform)
{
    try {
        platform.setClipboardText(buffer.decode(buffer.selectedBytes()));
        return true;
    } catch (const std::bad_alloc &) {
        outOfMemory(platform, buffer.window());
        return false;
    }
}

} // namespace

namespace {

// A warning that an edit was given up, the document left as it was.
void warn(Platform &platform, QWidget *parent, const QString &text)
{
    MessageRequest request;
    request.text = text;
    request.icon = MessageIcon::Exclamation;
    platform.message(parent, request);
}

} // namespace

void outOfMemory(Platform &platform, QWidget *parent)
{
    warn(platform, parent,
         QStringLiteral("There is not enough memory to copy the selection. The document "
                        "is unchanged."));
}

void linesTooLongToPaste(Platform &platform, QWidget *parent)
{
    warn(platform, parent,
         QStringLiteral("The text is too long to paste here: its lines would be longer "
                        "than the editor can show. The document is unchanged."));
}

void cut(DocumentBuffer &buffer, Platform &platform)
{
    // The text goes from the document only once it is on the clipboard.
    if (selectionToClipboard(buffer, platform))
        buffer.replaceSelectionBytes(QByteArray());
}

void copy(DocumentBuffer &buffer, Platform &platform)
{
    selectionToClipboard(buffer, platform);
}

void paste(DocumentBuffer &buffer, Platform &platform)
{
    buffer.pasteText(platform.clipboardText());
}

void enlargeFont(DocumentBuffer &buffer)
{
    buffer.setFontSize(buffer.fontSize() + 3);
}

void reduceFont(DocumentBuffer &buffer)
{
    buffer.setFontSize(buffer.fontSize() - 1);
}

} // namespace commands
