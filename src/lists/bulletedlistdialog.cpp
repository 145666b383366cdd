// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/bulletedlistdialog.h"

namespace {

// Only data: ItemList's constructor turns it into widgets and connections. Places are left, top,
// width and height in twips, and those of entry and help count from their frames.
ItemListDesign design()
{
    ItemListDesign d;
    d.window = "Bulleted";
    d.caption = QStringLiteral("Bulleted List");
    d.width = 7575;
    d.height = 5985;
    d.list = html::ItemList::Bulleted;
    // As tall as the numbered list's box, but one line: Enter does not break the item.
    d.multiLineEntry = false;
    d.entryFrame = {"Frame3D1",
                    QStringLiteral("Enter text for each bulleted list item:"),
                    {120, 240, 4695, 2295}};
    // Inside a frame of 4695 by 2295 this leaves 120 at the right (4695 - 120 - 4455) and 120 at
    // the bottom (2295 - 240 - 1935).
    d.entry = {120, 240, 4455, 1935};
    // The index, not the caption, decides which list step ItemList's constructor ties to the
    // button.
    d.buttons[ItemListDesign::First] = {
        "Command1", QStringLiteral("&Insert 1st List Item"), {5520, 480, 1815, 495}};
    d.buttons[ItemListDesign::Further] = {
        "Command2", QStringLiteral("&Add a List Item"), {5640, 1200, 1575, 495}};
    d.buttons[ItemListDesign::Last] = {
        "Command3", QStringLiteral("Add &Last List Item"), {5520, 1920, 1815, 495}};
    d.buttons[ItemListDesign::Done] = {
        "Command4", QStringLiteral("&Done/Cancel"), {5640, 2640, 1575, 495}};
    // The entry box is not listed, as ItemList puts it ahead of these.
    d.tabOrder = {ItemListDesign::First, ItemListDesign::Further, ItemListDesign::Last,
                  ItemListDesign::Done};
    d.helpFrame = {"Frame3D2", QStringLiteral("Help"), {120, 3000, 5175, 2535}};
    d.help = {120, 360, 4935, 2055};
    d.pictureFrame = {"Frame3D3", QStringLiteral("Bulleted List"), {5760, 3600, 1575, 1455}};
    d.picture = QStringLiteral(":/icons/list-bulleted.svg");
    return d;
}

} // namespace

BulletedListDialog::BulletedListDialog(DocumentBuffer *document, Platform &platform,
                                       QWidget *parent)
    : ItemList(design(), document, platform, parent)
{}
