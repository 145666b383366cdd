// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/editcommands.h"

#include "buffer/documentbuffer.h"
#include "html/fragments.h"
#include "platform/platform.h"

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

void cut(DocumentBuffer &buffer, Platform &platform)
{
    platform.setClipboardText(buffer.decode(buffer.selectedBytes()));
    buffer.replaceSelectionBytes(QByteArray());
}

void copy(DocumentBuffer &buffer, Platform &platform)
{
    platform.setClipboardText(buffer.decode(buffer.selectedBytes()));
}

void paste(DocumentBuffer &buffer, Platform &platform)
{
    // The clipboard carries LF line ends; the document's line end is CR LF.
    buffer.replaceSelectionText(html::withDocumentLineEnds(platform.clipboardText()));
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
