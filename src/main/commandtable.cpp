// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/commandtable.h"

#include "about/aboutbox.h"
#include "about/helpwindow.h"
#include "buffer/documentbuffer.h"
#include "buffer/editoraids.h"
#include "commands/checkwindow.h"
#include "commands/editcommands.h"
#include "commands/findwindow.h"
#include "commands/gotolinedialog.h"
#include "commands/preview.h"
#include "dialogs/addressdialog.h"
#include "dialogs/anchordialog.h"
#include "dialogs/graphicdialog.h"
#include "dialogs/hyperlinkdialog.h"
#include "document/documentfiles.h"
#include "lists/bulletedlistdialog.h"
#include "lists/descriptivelistdialog.h"
#include "lists/numberedlistdialog.h"
#include "main/mainwindow.h"

namespace {

// The dialog commands show their window modally and do nothing before or after it: the
// dialog does its own work.
template <class Window> void showDialog(MainWindow &window)
{
    Window dialog(window.buffer(), window.platform(), &window);
    dialog.exec();
}

constexpr QSize filePicture(24, 22), headingPicture(31, 26), rulePicture(37, 31),
    panelPicture(32, 32);

constexpr CommandButton rowButton(const char *name, const char *picture, QSize pictureSize,
                                  const char *hint, double left, double width, int tabIndex)
{
    return {name, picture, pictureSize, hint, {ButtonStrip::Row, left, width, 0}, tabIndex};
}

constexpr CommandButton panelButton(const char *name, const char *picture, const char *hint,
                                    double top, int smallScreenSlot, int tabIndex)
{
    return {name,    picture, panelPicture, hint, {ButtonStrip::Panel, top, 600, smallScreenSlot},
            tabIndex};
}

// A check item of the View group: it turns the aid on or off and keeps the choice.
template <Aid aid> void toggleAid(MainWindow &window)
{
    window.setAid(aid, !window.aids()->isOn(aid));
}

template <Aid aid> ContextCheck aidState(MainWindow &window)
{
    EditorAids *aids = window.aids();
    return {aids->isOn(aid), aids->isAvailable(aid), aids->note(aid)};
}

template <Aid aid> constexpr ContextItem viewItem(const char *caption)
{
    return {ContextGroup::View, caption, ContextEnabled::Always, aidState<aid>};
}

constexpr CommandButton noButton{};
constexpr ContextItem notInContextMenu{};

using F = FocusAfter;

const Command rows[] = {
    // File
    {"New", "File", "&New", nullptr, [](MainWindow &w) { w.files()->newDocument(); }, F::ByCommand,
     rowButton("Command3D22", "new", filePicture, "New", 240, 375, 17), notInContextMenu},
    {"Open", "File", "&Open...", nullptr, [](MainWindow &w) { w.files()->open(); }, F::ByCommand,
     rowButton("Command3D23", "open", filePicture, "Open", 600, 375, 18), notInContextMenu},
    {"SaveAs", "File", "Save &As...", nullptr,
     [](MainWindow &w) { w.files()->saveAsAskingToReplace(); }, F::ByCommand, noButton,
     notInContextMenu},
    {"MnuFileClose", "File", "&Close", nullptr, [](MainWindow &w) { w.files()->close(); },
     F::ByCommand, noButton, notInContextMenu},
    {"Exit", "File", "E&xit", nullptr, [](MainWindow &w) { w.confirmAndExit(); }, F::ByCommand,
     noButton, notInContextMenu},

    // Edit
    {"Cut",
     "Edit",
     "&Cut",
     "Ctrl+X",
     [](MainWindow &w) { commands::cut(*w.buffer(), w.platform()); },
     F::Text1,
     rowButton("Command3D13", "cut", filePicture, "Cut", 2280, 375, 13),
     {ContextGroup::Clipboard, "Cu&t", ContextEnabled::WithSelection},
     &DocumentBuffer::cutRequested},
    {"Copy",
     "Edit",
     "C&opy",
     "Ctrl+C",
     [](MainWindow &w) { commands::copy(*w.buffer(), w.platform()); },
     F::Text1,
     rowButton("Command3D12", "copy", filePicture, "Copy", 1920, 375, 12),
     {ContextGroup::Clipboard, "&Copy", ContextEnabled::WithSelection},
     &DocumentBuffer::copyRequested},
    {"Paste",
     "Edit",
     "&Paste",
     "Ctrl+V",
     [](MainWindow &w) { commands::paste(*w.buffer(), w.platform()); },
     F::Text1,
     rowButton("Command3D14", "paste", filePicture, "Paste", 2640, 375, 14),
     {ContextGroup::Clipboard, "&Paste", ContextEnabled::WithClipboardText},
     &DocumentBuffer::pasteRequested},
    {"EFont", "Edit/Font", "&Enlarge Font", nullptr,
     [](MainWindow &w) { commands::enlargeFont(*w.buffer()); }, F::Unchanged, noButton,
     notInContextMenu},
    {"Rfont", "Edit/Font", "&Reduce Font", nullptr,
     [](MainWindow &w) { commands::reduceFont(*w.buffer()); }, F::Unchanged, noButton,
     notInContextMenu},

    // Insert
    {"Title", "Insert", "&Title", nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<TITLE>", "</TITLE>"); }, F::Text1,
     noButton, notInContextMenu},
    {"Anchor", "Insert", "&Anchor", nullptr, showDialog<AnchorDialog>, F::ByCommand,
     panelButton("Command3D18", "anchor", "Anchor", 1680, 2, 22), notInContextMenu},
    {"LText", "Insert", "&HyperText", nullptr, showDialog<HyperlinkDialog>, F::ByCommand,
     panelButton("Command3D16", "hyperlink", "HyperText", 240, 0, 16), notInContextMenu},
    {"Graphics", "Insert", "&Graphics", nullptr, showDialog<GraphicDialog>, F::ByCommand,
     panelButton("Command3D17", "graphics", "Graphics", 960, 1, 21), notInContextMenu},
    {"Bulletlist", "Insert/List", "&Bulleted", nullptr, showDialog<BulletedListDialog>,
     F::ByCommand, panelButton("Command3D26", "bulleted", "Bulleted List", 3120, 3, 24),
     notInContextMenu},
    {"Numlist", "Insert/List", "&Numbered", nullptr, showDialog<NumberedListDialog>, F::ByCommand,
     panelButton("Command3D28", "numbered", "Numbered List", 3840, 5, 25), notInContextMenu},
    {"Descrlist", "Insert/List", "&Descriptive", nullptr, showDialog<DescriptiveListDialog>,
     F::ByCommand, panelButton("Command3D27", "descriptive", "Descriptive List", 4560, 4, 26),
     notInContextMenu},
    {"Address", "Insert", "A&ddress", nullptr, showDialog<AddressDialog>, F::ByCommand,
     panelButton("Command3D21", "address", "Insert Address", 2400, 7, 23), notInContextMenu},
    // The menu's paragraph break and rule leave the focus where it was; their buttons'
    // commands (CRThenText1, HRThenText1 below) give it to the text.
    {"CR", "Insert", "&Carriage Return <P>", nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<P>\r\n"); }, F::Unchanged, noButton,
     notInContextMenu},
    {"HR", "Insert", "Horiz. &Rule <HR>", nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<HR>\r\n"); }, F::Unchanged, noButton,
     notInContextMenu},
    {"LT", "Insert/SpeChars", "<", nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&lt;"); }, F::Text1, noButton,
     notInContextMenu},
    {"GT", "Insert/SpeChars", ">", nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&gt;"); }, F::Text1, noButton,
     notInContextMenu},
    {"Ampersand", "Insert/SpeChars", "Ampersand", nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&amp;"); }, F::Text1, noButton,
     notInContextMenu},
    {"Umlaut", "Insert/SpeChars", "\xc3\xb6", nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&ouml;"); }, F::Text1, noButton,
     notInContextMenu},
    {"ntilde", "Insert/SpeChars", "\xc3\xb1", nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&ntilde;"); }, F::Text1, noButton,
     notInContextMenu},

    // About
    {"Help", "About", "&Help", nullptr, [](MainWindow &w) { HelpWindow::showFor(&w); },
     F::ByCommand, noButton, notInContextMenu},
    {"Copyrite", "About", "&About", nullptr, showDialog<AboutBox>, F::ByCommand, noButton,
     notInContextMenu},

    // Reached by a button only.
    // Save As from the button replaces an existing file without a question.
    {"SaveAsReplacing", nullptr, nullptr, nullptr,
     [](MainWindow &w) { w.files()->saveAsReplacing(); }, F::ByCommand,
     rowButton("Command3D25", "saveas", filePicture, "Save As", 960, 375, 20), notInContextMenu},
    {"Print", nullptr, nullptr, nullptr, [](MainWindow &w) { w.files()->print(); }, F::ByCommand,
     rowButton("Command3D24", "print", filePicture, "Print", 1320, 375, 19), notInContextMenu},
    {"Bold", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<B>", "</B>"); }, F::Text1,
     rowButton("Command3D9", "bold", filePicture, "Bold", 3240, 375, 9), notInContextMenu},
    {"Italic", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<I>", "</I>"); }, F::Text1,
     rowButton("Command3D10", "italic", filePicture, "Italic", 3600, 375, 10), notInContextMenu},
    {"Underline", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<U>", "</U>"); }, F::Text1,
     rowButton("Command3D11", "underline", filePicture, "Underline", 3960, 375, 11),
     notInContextMenu},
    {"Heading1", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H1>", "</H1>"); }, F::Text1,
     rowButton("Command3D1", "h1", headingPicture, "Heading 1", 4560, 495, 1), notInContextMenu},
    {"Heading2", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H2>", "</H2>"); }, F::Text1,
     rowButton("Command3D2", "h2", headingPicture, "Heading 2", 5040, 495, 2), notInContextMenu},
    {"Heading3", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H3>", "</H3>"); }, F::Text1,
     rowButton("Command3D3", "h3", headingPicture, "Heading 3", 5520, 495, 3), notInContextMenu},
    {"Heading4", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H4>", "</H4>"); }, F::Text1,
     rowButton("Command3D4", "h4", headingPicture, "Heading 4", 6000, 495, 4), notInContextMenu},
    {"Heading5", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H5>", "</H5>"); }, F::Text1,
     rowButton("Command3D5", "h5", headingPicture, "Heading 5", 6480, 495, 5), notInContextMenu},
    {"Heading6", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H6>", "</H6>"); }, F::Text1,
     rowButton("Command3D6", "h6", headingPicture, "Heading 6", 6960, 495, 6), notInContextMenu},
    {"Heading7", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H7>", "</H7>"); }, F::Text1,
     rowButton("Command3D7", "h7", headingPicture, "Heading 7", 7440, 495, 7), notInContextMenu},
    {"CRThenText1", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<P>\r\n"); }, F::Text1,
     rowButton("Command3D8", "paragraph", headingPicture, "Paragraph Break", 7920, 495, 8),
     notInContextMenu},
    {"HRThenText1", nullptr, nullptr, nullptr,
     [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<HR>\r\n"); }, F::Text1,
     rowButton("Command3D15", "rule", rulePicture, "Horizontal Rule", 8400, 615, 15),
     notInContextMenu},
    // Reached from the text box's context menu and a shortcut only.
    {"Find", nullptr, nullptr, "Ctrl+F",
     [](MainWindow &w) { FindWindow::showFor(&w, w.buffer(), FindWindow::Mode::Find); },
     F::ByCommand, noButton, {ContextGroup::Tools, "&Find...", ContextEnabled::Always}},
    {"FindNext", nullptr, nullptr, "F3",
     [](MainWindow &w) { FindWindow::findAgain(&w, w.buffer(), false); }, F::Unchanged, noButton,
     {ContextGroup::Tools, "Find &Next", ContextEnabled::Always}},
    {"FindPrevious", nullptr, nullptr, "Shift+F3",
     [](MainWindow &w) { FindWindow::findAgain(&w, w.buffer(), true); }, F::Unchanged, noButton,
     {ContextGroup::Tools, "Find Pre&vious", ContextEnabled::Always}},
    {"Replace", nullptr, nullptr, "Ctrl+H",
     [](MainWindow &w) { FindWindow::showFor(&w, w.buffer(), FindWindow::Mode::Replace); },
     F::ByCommand, noButton, {ContextGroup::Tools, "R&eplace...", ContextEnabled::Always}},
    {"GoToLine", nullptr, nullptr, "Ctrl+G",
     [](MainWindow &w) { GoToLineDialog::run(w.buffer(), &w); }, F::ByCommand, noButton,
     {ContextGroup::Tools, "&Go to Line...", ContextEnabled::Always}},
    {"CheckHtml", nullptr, nullptr, "F7",
     [](MainWindow &w) { CheckWindow::runFor(&w, w.buffer()); }, F::ByCommand, noButton,
     {ContextGroup::Tools, "Check &HTML", ContextEnabled::Always}},
    {"Preview", nullptr, nullptr, "F12",
     [](MainWindow &w) {
         // Relative links resolve from where the text was last read or written.
         Preview::showFor(&w, w.buffer(), w.platform(), w.files()->lastFile());
     },
     F::Unchanged, noButton, {ContextGroup::Tools, "Previe&w in Browser", ContextEnabled::Always}},

    // The aids of the text box: check items of its context menu, each with a shortcut.
    {"LineNumbers", nullptr, nullptr, "Ctrl+Shift+L", toggleAid<Aid::LineNumbers>, F::Unchanged,
     noButton, viewItem<Aid::LineNumbers>("&Line Numbers")},
    {"WordWrap", nullptr, nullptr, "Ctrl+Shift+W", toggleAid<Aid::WordWrap>, F::Unchanged,
     noButton, viewItem<Aid::WordWrap>("W&ord Wrap")},
    {"CompleteTags", nullptr, nullptr, "Ctrl+Shift+M", toggleAid<Aid::CompleteTags>,
     F::Unchanged, noButton, viewItem<Aid::CompleteTags>("Co&mplete Tags")},
    {"CloseTags", nullptr, nullptr, "Ctrl+Shift+E", toggleAid<Aid::CloseTags>, F::Unchanged,
     noButton, viewItem<Aid::CloseTags>("Clo&se Tags")},
    {"Spelling", nullptr, nullptr, "Shift+F7", toggleAid<Aid::Spelling>, F::Unchanged, noButton,
     viewItem<Aid::Spelling>("Spell&ing")},

    // The panel's Help button shows its hint and does nothing when clicked.
    {"HelpButton", nullptr, nullptr, nullptr, nullptr, F::Unchanged,
     panelButton("Command3D19", "help", "Help", 6000, 6, 27), notInContextMenu},
};

const MenuInfo menus[] = {
    {"File", "&File"},     {"Edit", "&Edit"},        {"Edit/Font", "&Font"},
    {"Insert", "&Insert"}, {"Insert/List", "Li&st"}, {"Insert/SpeChars", "S&pecial Characters"},
    {"About", "&About"},
};

} // namespace

std::span<const Command> commandTable()
{
    return rows;
}

std::span<const MenuInfo> menuTable()
{
    return menus;
}
