/*
 * Runs message, input, file, folder and printer dialogs with Spanish captions and turns what the
 * user did into a plain answer. Each show method builds its dialog on the stack over the window
 * that dialogParent picks and blocks in exec until it closes. The file and folder dialogs all end
 * in runFileDialog, which sizes the dialog before running it. A cancelled input, file or folder
 * dialog gives a null string, while a cancelled printer dialog gives back the request's copies and
 * pages without setting accepted.
 */
#include "common/widgets/widgetmessageservice.h"

#include "common/widgets/retornofoco.h"
#include "common/widgets/ventanas.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

#include <iterator>

namespace common {

namespace {

struct ButtonText
{
    MessageAnswer answer;
    QMessageBox::StandardButton standard;
    const char16_t *text;
};

// Read both ways by showMessage: from an answer to the button to add, and from the clicked button
// back to its answer.
constexpr ButtonText kButtons[] = {
    { MessageAnswer::Ok, QMessageBox::Ok, u"Aceptar" },
    { MessageAnswer::Cancel, QMessageBox::Cancel, u"Cancelar" },
    { MessageAnswer::Abort, QMessageBox::Abort, u"Anular" },
    { MessageAnswer::Retry, QMessageBox::Retry, u"Reintentar" },
    { MessageAnswer::Ignore, QMessageBox::Ignore, u"Omitir" },
    { MessageAnswer::Yes, QMessageBox::Yes, u"Sí" },
    { MessageAnswer::No, QMessageBox::No, u"No" },
};

const ButtonText &buttonFor(MessageAnswer answer)
{
    for (const ButtonText &button : kButtons) {
        if (button.answer == answer)
            return button;
    }
    // An answer without a row gets the first one, so Ok has to stay at the top of the table.
    return kButtons[0];
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The window the box belongs over: the active one, else the modal dialog
// being run (a window manager may leave a frameless one unfocused), else a
// shown main or tool window. Without a parent the window manager would place the box
// anywhere, often at the screen's corner.
QWidget *dialogParent()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // A box that comes when no window is active (the one that asked has just
    // hidden) belongs to the window the user was in, not to the main one.
    if (QWidget *recent = ventanaActivaReciente())
        return recent;
    // Last resort: the first shown window of the program that is not minimised. Popups and other
    // window types are passed over.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // A tool window (the launcher panel) is a program's own window too.
        if (w->isVisible() && !w->isMinimized()
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Tool))
            return w;
    }
    return nullptr;
}

QString existingFolderOrHome(const QString &folder)
{
    // The empty test is needed because QDir takes an empty path as the current folder, which would
    // pass the exists check.
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder;
    return QDir::homePath();
}

void setUpFileDialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setDirectory(existingFolderOrHome(request.initialFolder));

    const QStringList filters = vbFilterToQt(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The request counts filters from 1, so 2 picks filters.at(1). With 0 or a number past the
        // end, the first filter is selected.
        const qsizetype index = request.filterIndex - 1;
        dialog.selectNameFilter(index >= 0 && index < filters.size() ? filters.at(index) : filters.first());
    }

    // Reduces " .txt " to "txt", as the suffix is wanted without blanks or leading dots.
    QString suffix = request.defaultExtension.trimmed();
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);

    // Comes after setDirectory, because a name without a path is looked up in the dialog's current
    // folder.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    // The Accept caption is left to the callers, since opening and saving word it differently.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nombre:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
}

// Widens a file dialog at its first show, when its parts have their sizes.
class FileDialogFit : public QObject
{
public:
    // The dialog is the parent, so a filter whose dialog is never shown goes away with it.
    FileDialogFit(QFileDialog &dialog, QTreeView &view, int padding)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_view(view)
        , m_padding(padding)
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            // Removed at the first show, so a later one keeps the size the user gave the dialog.
            m_dialog.removeEventFilter(this);
            fit();
            deleteLater();
        }
        return false;
    }

private:
    void fit()
    {
        // These are the object names inside Qt's own widget dialog. If either part is not found,
        // only the columns are taken into account.
        auto *sidebar = m_dialog.findChild<QListView *>(QStringLiteral("sidebar"));
        auto *splitter = m_dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
        const bool places = sidebar && splitter && splitter->count() == 2;
        const int sidebarWanted
            = places ? sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + m_padding : 0;
        const int sidebarShort = places ? qMax(0, sidebarWanted - sidebar->width()) : 0;
        // The header's length is the sum of its columns: 700 pixels in a viewport of 620 leaves 80
        // short.
        const int viewShort = qMax(0, m_view.header()->length() - m_view.viewport()->width());
        if (sidebarShort + viewShort == 0)
            return;
        // Taken before the resize, which shares the new width out between the panes in its own
        // way. With 30 short at the side and 80 in the view, the dialog grows by 110 and sizes of
        // 150 and 600 become 180 and 680.
        const QList<int> before = places ? splitter->sizes() : QList<int>();
        m_dialog.resize(m_dialog.width() + sidebarShort + viewShort, m_dialog.height());
        // The splitter must have its new width before setSizes, or the sizes would be fitted into
        // the old one.
        if (QLayout *layout = m_dialog.layout())
            layout->activate();
        if (before.size() == 2)
            splitter->setSizes({ before.at(0) + sidebarShort, before.at(1) + viewShort });
    }

    QFileDialog &m_dialog;
    QTreeView &m_view;
    int m_padding;
};

// The details view of the widget dialog wide enough for every column: each
// column at least its Spanish caption or a sample of its content.
void sizeFileDialog(QFileDialog &dialog)
{
    dialog.setViewMode(QFileDialog::Detail);
    const QFontMetrics metrics(dialog.font());
    // At least 110 average characters wide and 28 text lines high; a dialog that is already larger
    // is not shrunk.
    dialog.resize(qMax(dialog.width(), metrics.averageCharWidth() * 110),
                  qMax(dialog.height(), metrics.height() * 28));
    // Without this tree view, as when the platform's native dialog is used, there are no columns
    // to fit and no filter is installed.
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return;
    QHeaderView *header = view->header();
    const QFontMetrics headerMetrics(header->font());
    // Name, size, type, date modified.
    const QString samples[] = { QStringLiteral("Copia_de_seguridad_del_programa.tarxel"),
                                QStringLiteral("1.023,99 KiB"), QStringLiteral("Archivo tarxel"),
                                // the view writes dates in the system's short form
                                QLocale::system().toString(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)),
                                                           QLocale::ShortFormat) };
    const int padding = headerMetrics.averageCharWidth() * 4;
    for (int section = 0; section < header->count(); ++section) {
        const QString caption = view->model()->headerData(section, Qt::Horizontal).toString();
        // A column beyond the samples is measured by its caption alone, and columns are only
        // widened, never narrowed.
        int width = headerMetrics.horizontalAdvance(caption) + padding;
        if (section < int(std::size(samples)))
            width = qMax(width, metrics.horizontalAdvance(samples[section]) + padding);
        if (header->sectionSize(section) < width)
            header->resizeSection(section, width);
    }
    // Once shown and laid out, the dialog widens to hold the places list's
    // longest entry and the columns side by side.
    dialog.installEventFilter(new FileDialogFit(dialog, *view, padding));
}

QString runFileDialog(QFileDialog &dialog)
{
    sizeFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // With an empty list, value(0) gives a null string, the same as a cancel.
    return dialog.selectedFiles().value(0);
}

} // namespace

MessageAnswer WidgetMessageService::showMessage(const MessageRequest &request)
{
    // Declared before the box, so it is destroyed after it, once the box is gone from the screen.
    // The other show methods keep the same order.
    const RetornoFoco foco;
    QMessageBox box(dialogParent());
    box.setWindowTitle(request.title);
    // Markup in a message, such as a name holding "<b>", is shown as typed.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setIcon(boxIcon(request.icon));

    const QList<MessageAnswer> answers = answersOf(request.buttons);
    const MessageAnswer preferred = defaultAnswer(request.buttons, request.defaultButton);
    for (MessageAnswer answer : answers) {
        const ButtonText &spec = buttonFor(answer);
        QPushButton *button = box.addButton(spec.standard);
        // Only the caption changes: the button stays the standard one, which is how the click is
        // recognised after exec.
        button->setText(QString::fromUtf16(spec.text));
        if (answer == preferred)
            box.setDefaultButton(button);
    }
    // Escape and the title-bar close give Cancel where it is offered. A lone button takes that
    // part too, found through the default set in the loop.
    if (answers.contains(MessageAnswer::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (answers.size() == 1)
        box.setEscapeButton(box.defaultButton());

    box.exec();

    // With no clicked button this is NoButton, which matches no row, so the loop falls through to
    // the preferred answer.
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonText &spec : kButtons) {
        if (spec.standard == clicked && answers.contains(spec.answer))
            return spec.answer;
    }
    // Closed without a button (no escape button): as if the default was pressed.
    return preferred;
}

QString WidgetMessageService::showInputBox(const InputRequest &request)
{
    const RetornoFoco foco;
    QInputDialog dialog(dialogParent());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(request.defaultText);
    dialog.setOkButtonText(QStringLiteral("Aceptar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // Must come before exec, which makes the show that the centring waits for.
    DefinicionesGenerales::CentrarAlMostrar(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

QString WidgetMessageService::showOpenFileDialog(const FileDialogRequest &request)
{
    const RetornoFoco foco;
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    setUpFileDialog(dialog, request);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Abrir"));
    return runFileDialog(dialog);
}

QString WidgetMessageService::showSaveFileDialog(const FileDialogRequest &request)
{
    const RetornoFoco foco;
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is worded the other way round: asking for confirmation means leaving
    // DontConfirmOverwrite off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    setUpFileDialog(dialog, request);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Guardar"));
    return runFileDialog(dialog);
}

QString WidgetMessageService::showFolderDialog(const FolderRequest &request)
{
    const RetornoFoco foco;
    QFileDialog dialog(dialogParent());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Title, start folder and captions are set here rather than by setUpFileDialog, as choosing a
    // folder needs no filters, suffix or file name.
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setDirectory(existingFolderOrHome(request.initialFolder));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Elegir"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    return runFileDialog(dialog);
}

void WidgetMessageService::soundBeep()
{
    QApplication::beep();
}

PrinterDialogAnswer WidgetMessageService::showPrinterDialog(const PrinterDialogRequest &request)
{
    const RetornoFoco foco;
    PrinterDialogAnswer answer;
    // Filled in first, so a cancel returns the numbers of the request as they came.
    answer.copies = request.copies;
    answer.fromPage = request.fromPage;
    answer.toPage = request.toPage;

    QPrinter printer(QPrinter::HighResolution);
    // A request for 0 copies shows 1 in the dialog, yet a cancel still answers 0.
    printer.setCopyCount(qMax(1, request.copies));
    printer.setFromTo(request.fromPage, request.toPage);
    // The dialog writes the user's choices into the printer it is given, so they are read from
    // there after exec.
    QPrintDialog dialog(&printer, dialogParent());
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setMinMax(request.minPage, request.maxPage);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange
        | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    if (request.offerSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    if (request.offerPrintToFile)
        options |= QAbstractPrintDialog::PrintToFile;
    // Replaces the whole option set, so selection and print to file are offered only if the
    // request asks for them.
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return answer;

    answer.accepted = true;
    answer.copies = printer.copyCount();
    // For any choice other than a page range, the page numbers of the request stay in the answer.
    answer.rangeChosen = printer.printRange() == QPrinter::PageRange;
    if (answer.rangeChosen) {
        answer.fromPage = printer.fromPage();
        answer.toPage = printer.toPage();
    }
    answer.printerName = printer.printerName();
    // The file name is filled in only when the output goes to a PDF.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        answer.outputFile = printer.outputFileName();
    return answer;
}

} // namespace common
