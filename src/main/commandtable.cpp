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
    // Window can be any dialog whose constructor takes the buffer, the platform and the parent in
    // that order; AboutBox is opened this way too. The dialog lives on the stack, so it is
    // destroyed when this function returns and the main window, its parent, is not left to delete
    // it. Each call builds a new one, so nothing typed into an earlier dialog object carries over.
    Window dialog(window.buffer(), window.platform(), &window);
    // exec() runs an event loop of its own and returns once the dialog is closed. The result is
    // dropped, so a cancelled dialog and a completed one look the same to the command. The buffer
    // and the platform handed over above have to stay alive until then.
    dialog.exec();
}

// The names tell the main use, not the only one: filePicture also serves the clipboard, print and
// bold, italic and underline buttons, and headingPicture also serves Paragraph Break. A change to
// one of these sizes therefore reaches further than its name suggests. panelPicture is applied by
// panelButton itself, while the row's buttons each name their size.
constexpr QSize filePicture(24, 22), headingPicture(31, 26), rulePicture(37, 31),
    panelPicture(32, 32);

// A button of the row above the text, at Left left and Width width (twips).
constexpr CommandButton rowButton(const char *name, const char *picture, QSize pictureSize,
                                  const char *hint, double left, double width, int tabIndex)
{
    // Neighbours within a group overlap by 15 twips: New runs from 240 to 240 + 375 = 615, and
    // Open starts at 600. Between groups there is a gap of 225, as from the end of Print at 1695
    // to Copy at 1920. Keep both when moving or adding a button, since the offsets are absolute
    // and nothing here shifts the later ones. The small-screen slot is not set, as it belongs to
    // the panel's buttons.
    return {
        .name = name,
        .picture = picture,
        .pictureSize = pictureSize,
        .hint = hint,
        .place = {.strip = ButtonStrip::Row, .offset = left, .width = width},
        .tabIndex = tabIndex,
    };
}

// A button of the panel, at Top top (twips), and in slot smallScreenSlot on a small screen.
constexpr CommandButton panelButton(const char *name, const char *picture, const char *hint,
                                    double top, int smallScreenSlot, int tabIndex)
{
    // For this strip the offset counts down from the top, and the width is the same 600 for each
    // button. The tops are 720 apart (240, 960, 1680 and so on), with one step left empty before
    // Help at 6000. The slots 0 to 7 are each used once but do not follow the tops: Address,
    // fourth from the top, has slot 7. The tab indexes share one sequence with the row's buttons,
    // 1 to 27 without a repeat, so a new button needs a number that neither strip uses.
    return {
        .name = name,
        .picture = picture,
        .pictureSize = panelPicture,
        .hint = hint,
        .place = {.strip = ButtonStrip::Panel,
                  .offset = top,
                  .width = 600,
                  .smallScreenSlot = smallScreenSlot},
        .tabIndex = tabIndex,
    };
}

// The entries of the text box's context menu, by group.
constexpr ContextItem clipboardItem(const char *caption, ContextEnabled enabled)
{
    // The caller chooses when the entry can be used: Cut and Copy need a selection, Paste needs
    // text on the clipboard. The captions are separate from those of the Edit menu because the
    // access keys differ: Cut is reached with T and Copy with C here, but with C and O there.
    return {.group = ContextGroup::Clipboard, .caption = caption, .enabled = enabled};
}

// Sets neither a condition for being enabled nor a check state, so both keep the defaults of
// ContextItem. The access key in the caption has to differ from those of the other context
// entries, in all three groups: Replace uses E, and Previous uses V because P belongs to Paste.
constexpr ContextItem toolItem(const char *caption)
{
    return {.group = ContextGroup::Tools, .caption = caption};
}

// A check item of the View group: it turns the aid on or off and keeps the choice.
template <Aid aid> void toggleAid(MainWindow &window)
{
    // The aid is a template argument so that each instance is a plain function of the window
    // alone, the form that .run takes. The present state is read from aids(), but the change goes
    // through the window's setAid. With line numbers on, isOn gives true and setAid receives
    // false; the next call turns them on again.
    window.setAid(aid, !window.aids()->isOn(aid));
}

// Works out the state of a View entry at the moment it is called. Nothing is remembered between
// calls, so a change made through the shortcut shows up the next time the state is asked for.
template <Aid aid> ContextCheck aidState(MainWindow &window)
{
    EditorAids *aids = window.aids();
    // The values fill ContextCheck by position: whether the aid is on, whether it is available,
    // and its note. Their order has to follow the order of the fields there.
    return {aids->isOn(aid), aids->isAvailable(aid), aids->note(aid)};
}

// Stores the function aidState itself, not its result, so building the table needs no window and
// asks no aid for its state. A row names its aid twice, here and in toggleAid; the two must agree,
// or the entry would show the state of one aid and switch another.
template <Aid aid> constexpr ContextItem viewItem(const char *caption)
{
    return {.group = ContextGroup::View, .caption = caption, .check = aidState<aid>};
}

using F = FocusAfter;

const Command rows[] = {
    // File
    {
        .name = "New",
        .menu = "File",
        .caption = "&New",
        .run = [](MainWindow &w) { w.files()->newDocument(); },
        .focus = F::ByCommand,
        .button = rowButton("Command3D22", "new", filePicture, "New", 240, 375, 17),
    },
    {
        .name = "Open",
        .menu = "File",
        .caption = "&Open...",
        .run = [](MainWindow &w) { w.files()->open(); },
        .focus = F::ByCommand,
        .button = rowButton("Command3D23", "open", filePicture, "Open", 600, 375, 18),
    },
    {
        .name = "SaveAs",
        .menu = "File",
        .caption = "Save &As...",
        .run = [](MainWindow &w) { w.files()->saveAsAskingToReplace(); },
        .focus = F::ByCommand,
    },
    {
        .name = "MnuFileClose",
        .menu = "File",
        .caption = "&Close",
        .run = [](MainWindow &w) { w.files()->close(); },
        .focus = F::ByCommand,
    },
    {
        .name = "Exit",
        .menu = "File",
        .caption = "E&xit",
        .run = [](MainWindow &w) { w.confirmAndExit(); },
        .focus = F::ByCommand,
    },

    // Edit
    {
        .name = "Cut",
        .menu = "Edit",
        .caption = "&Cut",
        .shortcut = "Ctrl+X",
        .run = [](MainWindow &w) { commands::cut(*w.buffer(), w.platform()); },
        .focus = F::TextBox,
        .button = rowButton("Command3D13", "cut", filePicture, "Cut", 2280, 375, 13),
        .context = clipboardItem("Cu&t", ContextEnabled::WithSelection),
        .textKeys = &DocumentBuffer::cutRequested,
    },
    {
        .name = "Copy",
        .menu = "Edit",
        .caption = "C&opy",
        .shortcut = "Ctrl+C",
        .run = [](MainWindow &w) { commands::copy(*w.buffer(), w.platform()); },
        .focus = F::TextBox,
        .button = rowButton("Command3D12", "copy", filePicture, "Copy", 1920, 375, 12),
        .context = clipboardItem("&Copy", ContextEnabled::WithSelection),
        .textKeys = &DocumentBuffer::copyRequested,
    },
    {
        .name = "Paste",
        .menu = "Edit",
        .caption = "&Paste",
        .shortcut = "Ctrl+V",
        .run = [](MainWindow &w) { commands::paste(*w.buffer(), w.platform()); },
        .focus = F::TextBox,
        .button = rowButton("Command3D14", "paste", filePicture, "Paste", 2640, 375, 14),
        .context = clipboardItem("&Paste", ContextEnabled::WithClipboardText),
        .textKeys = &DocumentBuffer::pasteRequested,
    },
    {
        .name = "EFont",
        .menu = "Edit/Font",
        .caption = "&Enlarge Font",
        .run = [](MainWindow &w) { commands::enlargeFont(*w.buffer()); },
    },
    {
        .name = "Rfont",
        .menu = "Edit/Font",
        .caption = "&Reduce Font",
        .run = [](MainWindow &w) { commands::reduceFont(*w.buffer()); },
    },

    // Insert
    {
        .name = "Title",
        .menu = "Insert",
        .caption = "&Title",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<TITLE>", "</TITLE>"); },
        .focus = F::TextBox,
    },
    {
        .name = "Anchor",
        .menu = "Insert",
        .caption = "&Anchor",
        .run = showDialog<AnchorDialog>,
        .focus = F::ByCommand,
        .button = panelButton("Command3D18", "anchor", "Anchor", 1680, 2, 22),
    },
    {
        .name = "LText",
        .menu = "Insert",
        .caption = "&HyperText",
        .run = showDialog<HyperlinkDialog>,
        .focus = F::ByCommand,
        .button = panelButton("Command3D16", "hyperlink", "HyperText", 240, 0, 16),
    },
    {
        .name = "Graphics",
        .menu = "Insert",
        .caption = "&Graphics",
        .run = showDialog<GraphicDialog>,
        .focus = F::ByCommand,
        .button = panelButton("Command3D17", "graphics", "Graphics", 960, 1, 21),
    },
    {
        .name = "Bulletlist",
        .menu = "Insert/List",
        .caption = "&Bulleted",
        .run = showDialog<BulletedListDialog>,
        .focus = F::ByCommand,
        .button = panelButton("Command3D26", "bulleted", "Bulleted List", 3120, 3, 24),
    },
    {
        .name = "Numlist",
        .menu = "Insert/List",
        .caption = "&Numbered",
        .run = showDialog<NumberedListDialog>,
        .focus = F::ByCommand,
        .button = panelButton("Command3D28", "numbered", "Numbered List", 3840, 5, 25),
    },
    {
        .name = "Descrlist",
        .menu = "Insert/List",
        .caption = "&Descriptive",
        .run = showDialog<DescriptiveListDialog>,
        .focus = F::ByCommand,
        .button = panelButton("Command3D27", "descriptive", "Descriptive List", 4560, 4, 26),
    },
    {
        .name = "Address",
        .menu = "Insert",
        .caption = "A&ddress",
        .run = showDialog<AddressDialog>,
        .focus = F::ByCommand,
        .button = panelButton("Command3D21", "address", "Insert Address", 2400, 7, 23),
    },
    // The menu's paragraph break and rule leave the focus where it was; their buttons'
    // commands (CRThenText1, HRThenText1 below) give it to the text.
    {
        .name = "CR",
        .menu = "Insert",
        .caption = "&Carriage Return <P>",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<P>\r\n"); },
    },
    {
        .name = "HR",
        .menu = "Insert",
        .caption = "Horiz. &Rule <HR>",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<HR>\r\n"); },
    },
    {
        .name = "LT",
        .menu = "Insert/SpeChars",
        .caption = "<",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&lt;"); },
        .focus = F::TextBox,
    },
    {
        .name = "GT",
        .menu = "Insert/SpeChars",
        .caption = ">",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&gt;"); },
        .focus = F::TextBox,
    },
    {
        .name = "Ampersand",
        .menu = "Insert/SpeChars",
        .caption = "Ampersand",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&amp;"); },
        .focus = F::TextBox,
    },
    {
        .name = "Umlaut",
        .menu = "Insert/SpeChars",
        .caption = "\xc3\xb6",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&ouml;"); },
        .focus = F::TextBox,
    },
    {
        .name = "ntilde",
        .menu = "Insert/SpeChars",
        .caption = "\xc3\xb1",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "&ntilde;"); },
        .focus = F::TextBox,
    },

    // About
    {
        .name = "Help",
        .menu = "About",
        .caption = "&Help",
        .run = [](MainWindow &w) { HelpWindow::showFor(&w); },
        .focus = F::ByCommand,
    },
    {
        .name = "Copyrite",
        .menu = "About",
        .caption = "&About",
        .run = showDialog<AboutBox>,
        .focus = F::ByCommand,
    },

    // Reached by a button only.
    // Save As from the button replaces an existing file without a question.
    {
        .name = "SaveAsReplacing",
        .run = [](MainWindow &w) { w.files()->saveAsReplacing(); },
        .focus = F::ByCommand,
        .button = rowButton("Command3D25", "saveas", filePicture, "Save As", 960, 375, 20),
    },
    {
        .name = "Print",
        .run = [](MainWindow &w) { w.files()->print(); },
        .focus = F::ByCommand,
        .button = rowButton("Command3D24", "print", filePicture, "Print", 1320, 375, 19),
    },
    {
        .name = "Bold",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<B>", "</B>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D9", "bold", filePicture, "Bold", 3240, 375, 9),
    },
    {
        .name = "Italic",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<I>", "</I>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D10", "italic", filePicture, "Italic", 3600, 375, 10),
    },
    {
        .name = "Underline",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<U>", "</U>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D11", "underline", filePicture, "Underline", 3960, 375, 11),
    },
    {
        .name = "Heading1",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H1>", "</H1>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D1", "h1", headingPicture, "Heading 1", 4560, 495, 1),
    },
    {
        .name = "Heading2",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H2>", "</H2>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D2", "h2", headingPicture, "Heading 2", 5040, 495, 2),
    },
    {
        .name = "Heading3",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H3>", "</H3>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D3", "h3", headingPicture, "Heading 3", 5520, 495, 3),
    },
    {
        .name = "Heading4",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H4>", "</H4>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D4", "h4", headingPicture, "Heading 4", 6000, 495, 4),
    },
    {
        .name = "Heading5",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H5>", "</H5>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D5", "h5", headingPicture, "Heading 5", 6480, 495, 5),
    },
    {
        .name = "Heading6",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H6>", "</H6>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D6", "h6", headingPicture, "Heading 6", 6960, 495, 6),
    },
    {
        .name = "Heading7",
        .run = [](MainWindow &w) { commands::tagWrap(*w.buffer(), "<H7>", "</H7>"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D7", "h7", headingPicture, "Heading 7", 7440, 495, 7),
    },
    {
        .name = "CRThenText1",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<P>\r\n"); },
        .focus = F::TextBox,
        .button =
            rowButton("Command3D8", "paragraph", headingPicture, "Paragraph Break", 7920, 495, 8),
    },
    {
        .name = "HRThenText1",
        .run = [](MainWindow &w) { commands::insertFixed(*w.buffer(), "<HR>\r\n"); },
        .focus = F::TextBox,
        .button = rowButton("Command3D15", "rule", rulePicture, "Horizontal Rule", 8400, 615, 15),
    },

    // Reached from the text box's context menu and a shortcut only.
    {
        .name = "Find",
        .shortcut = "Ctrl+F",
        .run = [](MainWindow &w) { FindWindow::showFor(&w, w.buffer(), FindWindow::Mode::Find); },
        .focus = F::ByCommand,
        .context = toolItem("&Find..."),
    },
    {
        .name = "FindNext",
        .shortcut = "F3",
        .run = [](MainWindow &w) { FindWindow::findAgain(&w, w.buffer(), false); },
        .context = toolItem("Find &Next"),
    },
    {
        .name = "FindPrevious",
        .shortcut = "Shift+F3",
        .run = [](MainWindow &w) { FindWindow::findAgain(&w, w.buffer(), true); },
        .context = toolItem("Find Pre&vious"),
    },
    {
        .name = "Replace",
        .shortcut = "Ctrl+H",
        .run =
            [](MainWindow &w) { FindWindow::showFor(&w, w.buffer(), FindWindow::Mode::Replace); },
        .focus = F::ByCommand,
        .context = toolItem("R&eplace..."),
    },
    {
        .name = "GoToLine",
        .shortcut = "Ctrl+G",
        .run = [](MainWindow &w) { GoToLineDialog::run(w.buffer(), &w); },
        .focus = F::ByCommand,
        .context = toolItem("&Go to Line..."),
    },
    {
        .name = "CheckHtml",
        .shortcut = "F7",
        .run = [](MainWindow &w) { CheckWindow::runFor(&w, w.buffer()); },
        .focus = F::ByCommand,
        .context = toolItem("Check &HTML"),
    },
    {
        .name = "Preview",
        .shortcut = "F12",
        .run =
            [](MainWindow &w) {
                // Relative links resolve from where the text was last read or written.
                Preview::showFor(&w, w.buffer(), w.platform(), w.files()->lastFile());
            },
        .context = toolItem("Previe&w in Browser"),
    },

    // The aids of the text box: check items of its context menu, each with a shortcut.
    {
        .name = "LineNumbers",
        .shortcut = "Ctrl+Shift+L",
        .run = toggleAid<Aid::LineNumbers>,
        .context = viewItem<Aid::LineNumbers>("&Line Numbers"),
    },
    {
        .name = "WordWrap",
        .shortcut = "Ctrl+Shift+W",
        .run = toggleAid<Aid::WordWrap>,
        .context = viewItem<Aid::WordWrap>("W&ord Wrap"),
    },
    {
        .name = "CompleteTags",
        .shortcut = "Ctrl+Shift+M",
        .run = toggleAid<Aid::CompleteTags>,
        .context = viewItem<Aid::CompleteTags>("Co&mplete Tags"),
    },
    {
        .name = "CloseTags",
        .shortcut = "Ctrl+Shift+E",
        .run = toggleAid<Aid::CloseTags>,
        .context = viewItem<Aid::CloseTags>("Clo&se Tags"),
    },
    {
        .name = "Spelling",
        .shortcut = "Shift+F7",
        .run = toggleAid<Aid::Spelling>,
        .context = viewItem<Aid::Spelling>("Spell&ing"),
    },

    // The panel's Help button shows its hint and does nothing when clicked: it runs nothing.
    {
        .name = "HelpButton",
        .button = panelButton("Command3D19", "help", "Help", 6000, 6, 27),
    },
};

// The first string is the path that the .menu field of a command uses, the second the caption
// shown: commands in Insert/SpeChars appear under Special Characters. The paths have to match to
// the letter, and a command in a new menu needs a row here as well. A slash marks a submenu, and
// each parent stands before its children, as Edit does before Edit/Font. The access keys of
// submenus share the parent's set: List uses S in Insert, where no command uses it.
const MenuInfo menus[] = {
    {"File", "&File"},     {"Edit", "&Edit"},        {"Edit/Font", "&Font"},
    {"Insert", "&Insert"}, {"Insert/List", "Li&st"}, {"Insert/SpeChars", "S&pecial Characters"},
    {"About", "&About"},
};

} // namespace

// Gives a read-only view of the table, not a copy. The rows exist for the whole run of the
// program, so callers may keep the span or pointers to single commands.
std::span<const Command> commandTable()
{
    // The span takes its length from the array's type, so a new row is counted without a change
    // here.
    return rows;
}

// Works like commandTable: the view stays valid as long as the program runs, and its order is that
// of the rows, parents before their submenus.
std::span<const MenuInfo> menuTable()
{
    return menus;
}
