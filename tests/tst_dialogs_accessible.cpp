// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about the dialogs and list builders: every text box named
// after its heading, the labels that label a box linked to it, whole option captions,
// name changes when a mode changes the headings, and no decoration.
#include "accessibilityon.h"
#include "buffer/documentbuffer.h"
#include "dialogs/addressdialog.h"
#include "dialogs/anchordialog.h"
#include "dialogs/graphicdialog.h"
#include "dialogs/hyperlinkdialog.h"
#include "fakeplatform.h"
#include "lists/bulletedlistdialog.h"
#include "lists/descriptivelistdialog.h"
#include "lists/numberedlistdialog.h"
#include "widgets/widgets3d.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

QStringList nameChanges;

void record(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && event->object())
        nameChanges << event->object()->objectName() + QLatin1Char('=') +
                           event->accessibleInterface()->text(QAccessible::Name);
}

QAccessibleInterface *accessible(QWidget *window, const QString &name)
{
    auto *control = window->findChild<QWidget *>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

} // namespace

class DialogsAccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyBoxIsNamedAfterItsHeading_data();
    void everyBoxIsNamedAfterItsHeading();
    void anchorOptionsAreNamedByTheirWholeCaption();
    void modeChangesAreAnnounced();
    void drawnLinesArePassedBy();
    void aMultiLineEntryIsOneFocusedObject();

private:
    std::unique_ptr<QWidget> make(const QString &window);
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<DocumentBuffer> m_doc;
};

void DialogsAccessibleTest::init()
{
    m_platform = std::make_unique<FakePlatform>();
    m_doc = std::make_unique<DocumentBuffer>(nullptr);
    nameChanges.clear();
}

void DialogsAccessibleTest::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    testutil::setAccessibilityActive(false);
    m_doc.reset();
    m_platform.reset();
}

std::unique_ptr<QWidget> DialogsAccessibleTest::make(const QString &window)
{
    std::unique_ptr<QWidget> w;
    if (window == QLatin1String("LINKTEXT"))
        w = std::make_unique<HyperlinkDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("LinkGraph"))
        w = std::make_unique<GraphicDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("Anchor1"))
        w = std::make_unique<AnchorDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("AddressForm"))
        w = std::make_unique<AddressDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("Numbered"))
        w = std::make_unique<NumberedListDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("Bulleted"))
        w = std::make_unique<BulletedListDialog>(m_doc.get(), *m_platform, nullptr);
    else
        w = std::make_unique<DescriptiveListDialog>(m_doc.get(), *m_platform, nullptr);
    w->show();
    return w;
}

void DialogsAccessibleTest::everyBoxIsNamedAfterItsHeading_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    // The label a reader finds through the box's labelled-by relation; empty where the
    // heading is a panel, which labels the box by the name alone.
    QTest::addColumn<QString>("labelledBy");

    QTest::newRow("hyperlink text") << "LINKTEXT"
                                    << "Ltext1"
                                    << "Enter text to be hyperlinked below:" << QString();
    QTest::newRow("hyperlink target")
        << "LINKTEXT"
        << "httpsite"
        << "Enter URL, Anchor, Sound file or External Image to link to:" << QString();
    QTest::newRow("graphic file") << "LinkGraph"
                                  << "GraphText"
                                  << "Enter path/filename of Inline Image:" << QString();
    QTest::newRow("graphic alternative text")
        << "LinkGraph"
        << "Alt"
        << "Enter ALTernative text to replace image in text browsers:" << QString();
    QTest::newRow("graphic external image")
        << "LinkGraph"
        << "XimageLink"
        << "Enter path/filename of External Image to link to:" << QString();
    QTest::newRow("graphic link") << "LinkGraph"
                                  << "GraphLink"
                                  << "Enter URL to link to:" << QString();
    QTest::newRow("anchor source, heading not yet shown")
        << "Anchor1"
        << "Source"
        << "Enter Hyperlink text or graphic" << QString();
    QTest::newRow("anchor target") << "Anchor1"
                                   << "Target"
                                   << "Enter Destination Anchor text:" << QString();
    QTest::newRow("address") << "AddressForm"
                             << "AddressText"
                             << "Enter Email Address information here:" << QString();
    QTest::newRow("descriptive topic") << "Descriptive"
                                       << "Text1"
                                       << "Descriptive List Topic:"
                                       << "Label1";
    QTest::newRow("descriptive text") << "Descriptive"
                                      << "Text2"
                                      << "List Text to follow List Topic:"
                                      << "Label2";
}

void DialogsAccessibleTest::everyBoxIsNamedAfterItsHeading()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, name);
    QFETCH(QString, labelledBy);
    auto w = make(window);
    QAccessibleInterface *iface = accessible(w.get(), box);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (labelledBy.isEmpty())
        return;
    // Qt also lists the frame around the box; the box's own label comes first.
    const auto labels = iface->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->object()->objectName(), labelledBy);
    QCOMPARE(labels.first().first->text(QAccessible::Name), name);
}

void DialogsAccessibleTest::anchorOptionsAreNamedByTheirWholeCaption()
{
    auto w = make(QStringLiteral("Anchor1"));
    QCOMPARE(accessible(w.get(), QStringLiteral("Option3D1"))->text(QAccessible::Name),
             QStringLiteral("Enter Source Anchor Name in the Source Document A"));
    QCOMPARE(accessible(w.get(), QStringLiteral("Option3D2"))->text(QAccessible::Name),
             QStringLiteral("Enter Destination Anchor Name in the Destination Document B"));
}

void DialogsAccessibleTest::modeChangesAreAnnounced()
{
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(record);
    auto w = make(QStringLiteral("Anchor1"));
    nameChanges.clear();
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("Option3D1")), Qt::LeftButton);
    // The headings, the boxes they name and the help text all say what they now hold.
    const QString help =
        w->findChild<QWidget *>(QStringLiteral("Label1"))->property("text").toString();
    for (const QString &change :
         {QStringLiteral("Target=Enter Document name and Destination Anchor Name:"),
          QStringLiteral("Label1=") + help}) {
        QVERIFY2(nameChanges.contains(change), qPrintable(nameChanges.join(QLatin1Char('\n'))));
    }
    QVERIFY(nameChanges.filter(QStringLiteral("Enter Hyperlink text or graphic")).size() >= 1);
    nameChanges.clear();
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("Option3D2")), Qt::LeftButton);
    QVERIFY2(nameChanges.contains(QStringLiteral("Target=Enter Destination Anchor text:")),
             qPrintable(nameChanges.join(QLatin1Char('\n'))));
    QVERIFY(nameChanges.filter(QStringLiteral("Label1=")).size() == 1);
}

void DialogsAccessibleTest::drawnLinesArePassedBy()
{
    auto w = make(QStringLiteral("LinkGraph"));
    const auto lines = w->findChildren<DrawnLine *>();
    QCOMPARE(lines.size(), 4);
    for (DrawnLine *line : lines) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(line);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Separator);
        QVERIFY(iface->state().invisible);
        QVERIFY(!iface->state().focusable);
    }
}

void DialogsAccessibleTest::aMultiLineEntryIsOneFocusedObject()
{
    auto w = make(QStringLiteral("Numbered"));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *entry = w->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QVERIFY(entry);
    entry->setFocus();
    QVERIFY(entry->hasFocus());
    QVERIFY(QAccessible::queryAccessibleInterface(entry)->state().focused);
    // The viewport forwards its focus to the entry; a reader sees one focused object.
    QAccessibleInterface *viewport = QAccessible::queryAccessibleInterface(entry->viewport());
    QVERIFY(!viewport->state().focused);
    QVERIFY(!viewport->state().focusable);
}

QTEST_MAIN(DialogsAccessibleTest)
#include "tst_dialogs_accessible.moc"
