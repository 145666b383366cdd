// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/numberedlistdialog.h"

namespace {

ItemListDesign design()
{
    // Plain members such as width and multiLineEntry start with no value here, so each one has to
    // be set before the return.
    ItemListDesign d;
    d.window = "Numbered";
    d.caption = QStringLiteral("Numbered List");
    d.width = 7635;
    d.height = 5655;
    d.list = html::ItemList::Numbered;
    // Enter starts a new line inside the item.
    d.multiLineEntry = true;
    d.entryFrame = {"Frame3D1",
                    QStringLiteral("Enter text for each numbered list item:"),
                    {120, 120, 4815, 2295}};
    d.entry = {120, 240, 4575, 1935};
    d.buttons[ItemListDesign::First] = {
        "SubmitOL", QStringLiteral("&Insert 1st List Item"), {5640, 240, 1815, 495}};
    d.buttons[ItemListDesign::Further] = {
        "AddOL", QStringLiteral("&Add a List Item"), {5760, 960, 1575, 495}};
    d.buttons[ItemListDesign::Last] = {
        "Command3", QStringLiteral("Add &Last List Item!"), {5640, 1680, 1815, 495}};
    d.buttons[ItemListDesign::Done] = {
        "Command2", QStringLiteral("&Done/Cancel"), {5880, 2400, 1335, 495}};
    // Tab goes from the first button down to Done, then back up the column to Last and Further,
    // unlike their order on screen.
    d.tabOrder = {ItemListDesign::First, ItemListDesign::Done, ItemListDesign::Last,
                  ItemListDesign::Further};
    d.helpFrame = {"Frame3D2", QStringLiteral("Help"), {120, 2880, 5295, 2535}};
    // Taken from its frame's corner, the box ends at 360 + 2055 = 2415, inside the frame's height
    // of 2535.
    d.help = {120, 360, 4935, 2055};
    d.pictureFrame = {"Frame3D3", QStringLiteral("Numbered List"), {5760, 3240, 1575, 1455}};
    d.picture = QStringLiteral(":/icons/list-numbered.svg");
    return d;
}

} // namespace

// The design is a temporary that ends once the base is constructed, so the base must copy whatever
// it needs later.
NumberedListDialog::NumberedListDialog(DocumentBuffer *document, Platform &platform,
                                       QWidget *parent)
    : ItemList(design(), document, platform, parent)
{}
