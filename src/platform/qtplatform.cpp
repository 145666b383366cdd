// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qtplatform.h"

#include "platform/webbrowser.h"
#include "widgets/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

#include <dlfcn.h>

namespace {

// A question that offers only Yes and No is answered with one of them. Qt would take
// Escape and the title bar's close button as No, which at "Save file before closing?"
// throws the text away; here both do nothing and the question stays until it is answered.
class QuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->matches(QKeySequence::Cancel)) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        if (!clickedButton()) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

} // namespace

MessageAnswer QtPlatform::message(QWidget *parent, const MessageRequest &request)
{
    const bool question = request.buttons == MessageButtons::YesNo;
    std::unique_ptr<QMessageBox> owned =
        question ? std::make_unique<QuestionBox>(parent) : std::make_unique<QMessageBox>(parent);
    QMessageBox &box = *owned;
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(request.icon == MessageIcon::Exclamation ? QMessageBox::Warning
                                                         : QMessageBox::NoIcon);
    if (question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    // A short question would make the box narrower than its title bar needs, and the
    // window manager would cut the title short. The box takes no minimum width of its own,
    // so a spacer under everything holds it open for the title (drawn in a bold face by
    // most window managers) and the title bar's buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(request.title);
        const int width = std::max(260, titleWidth + 120);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const int answer = box.exec();
    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return answer == QMessageBox::No ? MessageAnswer::No : MessageAnswer::Yes;
}

QStringList QtPlatform::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        // On this platform "*.*" would hide every file without a dot in its name; "All
        // Files" shows all of them. The description is shown as it stands.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        filters << parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters;
}

namespace {

// Icons and types for the file dialog from names alone. Qt's own provider asks the MIME
// database, which reads a file's first bytes where its name says too little: in /proc
// (kmsg), on a FIFO or on a stale network mount that read never returns, and the dialog,
// then the whole window, waits for ever.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QCoreApplication::translate("QtPlatform", "Folder");
        if (!info.isFile())
            return QCoreApplication::translate("QtPlatform", "Special file");
        const QMimeType mime =
            m_mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        if (mime.isDefault())
            return QCoreApplication::translate("QtPlatform", "File");
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mimeTypes;
};

// The detail list's columns at the dialog's own size cut long names, the sizes and the
// types short. While the first folder is read (names first, then sizes and types) they are
// made as wide as what they show, and the dialog as wide as they need, as far as the screen
// allows; the dialog only grows, and other folders leave the columns as the user set them.
void fitColumnsToTheFirstFolder(QFileDialog &dialog)
{
    auto *model = dialog.findChild<QFileSystemModel *>();
    auto *list = dialog.findChild<QTreeView *>();
    if (!model || !list)
        return;
    const QString first = dialog.directory().absolutePath();
    auto *fit = new QTimer(&dialog);
    fit->setSingleShot(true);
    fit->setInterval(0);
    QObject::connect(fit, &QTimer::timeout, &dialog, [&dialog, list] {
        int needed = 0;
        for (int column = 0; column < list->header()->count(); ++column) {
            list->resizeColumnToContents(column);
            needed += list->header()->sectionSize(column);
        }
        const int more =
            needed + list->verticalScrollBar()->sizeHint().width() - list->viewport()->width();
        if (more <= 0)
            return;
        int width = dialog.width() + more;
        if (const QScreen *screen = dialog.screen())
            width = std::min(width, screen->availableGeometry().width());
        // Widened about its middle, so it stays centred where it was.
        const int grown = width - dialog.width();
        dialog.resize(width, dialog.height());
        dialog.move(std::max(0, dialog.x() - grown / 2), dialog.y());
    });
    auto inFirst = [model, first](const QModelIndex &parent) {
        return model->filePath(parent) == first;
    };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, fit,
                     [fit, first](const QString &folder) {
                         if (folder == first)
                             fit->start();
                     });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fit,
                     [fit, inFirst](const QModelIndex &parent) {
                         if (inFirst(parent))
                             fit->start();
                     });
    QObject::connect(model, &QAbstractItemModel::dataChanged, fit,
                     [fit, inFirst](const QModelIndex &from) {
                         if (inFirst(from.parent()))
                             fit->start();
                     });
}

// While the file dialog sets itself up and reads its folder, its controls report changes
// by the dozen: its "Look in" box a new value over forty times (between nothing, the folder
// last visited and the folder it opens in), its buttons new names, descriptions and states.
// A screen reader works through every one of them before it says that the dialog has
// opened: three seconds with Orca. Until the dialog is the active window these changes are
// not told; a reader reads the window as it stands when it is activated. Every other event
// goes on as it comes.
class QuietUntilActive {
public:
    QuietUntilActive() { s_outer = QAccessible::installUpdateHandler(pass); }
    ~QuietUntilActive()
    {
        QAccessible::installUpdateHandler(s_outer);
        s_outer = nullptr;
    }
    QuietUntilActive(const QuietUntilActive &) = delete;
    QuietUntilActive &operator=(const QuietUntilActive &) = delete;

private:
    static void pass(QAccessibleEvent *event)
    {
        switch (event->type()) {
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged:
        case QAccessible::ValueChanged:
        case QAccessible::StateChanged:
            if (const auto *control = qobject_cast<QWidget *>(event->object());
                control && qobject_cast<QFileDialog *>(control->window()) &&
                QApplication::activeWindow() != control->window())
                return;
            break;
        default:
            break;
        }
        if (s_outer) {
            s_outer(event);
            return;
        }
        // Without a handler of its own Qt hands the event to the platform's bridge.
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(pass);
    }

    static inline QAccessible::UpdateHandler s_outer = nullptr;
};

} // namespace

std::optional<QString> QtPlatform::fileDialog(QWidget *parent, const FileDialogRequest &request)
{
    // Outlives the dialog, which only borrows it.
    NameOnlyIconProvider icons;
    const QuietUntilActive quietUntilActive;
    QFileDialog dialog(parent);
    dialog.setIconProvider(&icons);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog.setObjectName(QStringLiteral("CMDialog1"));
    const bool save = request.kind == FileDialogKind::SaveAs;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The commands ask about existing files themselves where they ask at all.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Show each type as described ("All Files (*.*)"), not with the pattern really used.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = nameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.initialType >= 1 && request.initialType <= filters.size())
        dialog.selectNameFilter(filters[request.initialType - 1]);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    fitColumnsToTheFirstFolder(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

void QtPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString QtPlatform::clipboardText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

std::optional<QString> QtPlatform::selectionText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return std::nullopt;
    return clipboard->text(QClipboard::Selection);
}

namespace {

// Qt hands the finished job to CUPS and drops the answer, so a job the scheduler refuses
// (a queue that rejects jobs, a scheduler that is gone) would pass for printed. The answer
// is still there: CUPS keeps the status of the last request of this thread, and the job
// was that request. Read it from the library the print support has already loaded.
bool lastCupsRequestFailed()
{
    void *cups = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups)
        return false;
    using LastError = int (*)();
    auto lastError = reinterpret_cast<LastError>(::dlsym(cups, "cupsLastError"));
    // Status codes from 0x0400 on are errors.
    const bool failed = lastError && lastError() >= 0x0400;
    ::dlclose(cups);
    return failed;
}

} // namespace

bool QtPlatform::printText(const QString &text)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tapestrel"));
    if (!printOn(printer, text))
        return false;
    return printer.outputFormat() != QPrinter::NativeFormat || !lastCupsRequestFailed();
}

bool QtPlatform::printOn(QPrinter &printer, const QString &text)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFont font = painter.font();
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal width = page.width();
    const qreal height = page.height();

    // One printed item followed by a line end: every CR LF, LF or lone CR starts a line.
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // Empty lines at the end print nothing; they must not start a blank last page.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(QFontMetricsF(font, &printer).horizontalAdvance(QLatin1Char(' ')) *
                              8);

    qreal y = 0;
    bool ok = true;
    for (const QString &line : std::as_const(lines)) {
        QTextLayout layout(line, font, &printer);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine tl = layout.createLine(); tl.isValid(); tl = layout.createLine())
            tl.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine tl = layout.lineAt(i);
            if (y + tl.height() > height && y > 0) {
                if (!printer.newPage()) {
                    ok = false;
                    break;
                }
                y = 0;
            }
            tl.draw(&painter, QPointF(-tl.x(), y - tl.y()));
            y += tl.height();
        }
        if (!ok)
            break;
    }
    ok = painter.end() && ok;
    return ok && printer.printerState() != QPrinter::Error;
}

QSize QtPlatform::screenSizeTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->size() : QSize(640, 480);
    return QSize(twips::fromPixels(pixels.width()), twips::fromPixels(pixels.height()));
}

bool QtPlatform::openInBrowser(const QUrl &file)
{
    // The handler of the file's type may be a text editor (on a bare window manager
    // xdg-open takes a page without <html> for plain text), or this editor itself; the
    // page goes to the desktop's web browser instead. Inside a Flatpak sandbox the host's
    // applications cannot be seen or started: Qt hands the file to the desktop portal
    // (org.freedesktop.portal.OpenURI), which opens it on the host.
    if (!QFileInfo::exists(QStringLiteral("/.flatpak-info")) && webbrowser::open(file))
        return true;
    // No web browser named or none that starts: the handler of the file's type.
    return QDesktopServices::openUrl(file);
}
