/*
 * Sends every message box, file, folder and colour picker, and modal run through a replaceable
 * handler held in a function-local static. When a handler is set it answers instead of the Qt
 * dialog; when it is empty the standard Qt dialog runs. The Set functions only assign these slots,
 * so passing an empty function brings back the Qt dialogs. ExecModal works differently: its
 * handler does not replace exec. It is queued to run inside the dialog's own event loop, and exec
 * still decides the result.
 */
#include "ui/Dialogs.h"

#include "settings/ParameterFile.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace vt27 {

namespace {
// Function-local statics are built on first use, so a handler can be set before any other global
// is ready.
std::function<bool(const MessageRequest &)> &MessageHandler()
{
    static std::function<bool(const MessageRequest &)> handler;
    return handler;
}
std::function<std::optional<QString>(const FileRequest &)> &FileHandler()
{
    static std::function<std::optional<QString>(const FileRequest &)> handler;
    return handler;
}
std::function<std::optional<QString>(const QString &, const QString &)> &FolderHandler()
{
    static std::function<std::optional<QString>(const QString &, const QString &)> handler;
    return handler;
}
std::function<std::optional<int>(int)> &ColourHandler()
{
    static std::function<std::optional<int>(int)> handler;
    return handler;
}
std::function<void(QDialog &)> &ModalHandler()
{
    static std::function<void(QDialog &)> handler;
    return handler;
}
}  // namespace

bool ShowMessage(QWidget *parent, const MessageRequest &request)
{
    if (MessageHandler())
        return MessageHandler()(request);
    // Errors and warnings always return false; a question returns true only on Yes, with No as its
    // default button.
    switch (request.kind) {
    case MessageKind::Error:
        QMessageBox::critical(parent, request.title, request.text);
        return false;
    case MessageKind::Warning:
        QMessageBox::warning(parent, request.title, request.text);
        return false;
    case MessageKind::Question:
        return QMessageBox::question(parent, request.title, request.text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    // Reached only for a kind value outside the enum.
    return false;
}

FileRequest ParameterFileRequest(bool save)
{
    FileRequest request;
    request.save = save;
    const QString ext = QString::fromLatin1(kParameterFileExtension);
    request.filter = QStringLiteral("VT-27 Parameter files (*.%1)").arg(ext);
    request.defaultSuffix = ext;
    return request;
}

std::optional<QString> ChooseFile(QWidget *parent, const FileRequest &request)
{
    if (FileHandler())
        return FileHandler()(request);
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a file that does not yet exist; opening requires an existing one.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A cancel, or an accept with no selection, returns nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> ChooseFolder(QWidget *parent, const QString &title, const QString &initialFolder)
{
    if (FolderHandler())
        return FolderHandler()(title, initialFolder);
    // File-system folders only: the dialog offers no virtual places.
    const QString folder = QFileDialog::getExistingDirectory(parent, title, initialFolder, QFileDialog::ShowDirsOnly);
    // The Qt call returns an empty string on cancel.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<int> ChooseColour(QWidget *parent, int initial)
{
    if (ColourHandler())
        return ColourHandler()(initial);
    // The int holds red in the low byte: 0x102030 opens as red 0x30, green 0x20, blue 0x10.
    const QColor chosen = QColorDialog::getColor(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF), parent);
    if (!chosen.isValid())
        return std::nullopt;
    // Packs the colour back into that layout; for example, red 255 alone gives 255.
    return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
}

int ExecModal(QDialog &dialog)
{
    if (ModalHandler()) {
        // The QPointer skips the handler if the dialog is destroyed before the timer fires; the
        // handler is copied so that a later SetModalHandler does not change the queued call.
        QPointer<QDialog> target(&dialog);
        auto handler = ModalHandler();
        // A zero-delay timer fires only once exec has started its event loop, so the handler sees
        // the dialog already shown.
        QTimer::singleShot(0, &dialog, [target, handler] {
            if (target)
                handler(*target);
        });
    }
    return dialog.exec();
}

void SetMessageHandler(std::function<bool(const MessageRequest &)> handler)
{
    MessageHandler() = std::move(handler);
}

void SetFileHandler(std::function<std::optional<QString>(const FileRequest &)> handler)
{
    FileHandler() = std::move(handler);
}

void SetFolderHandler(std::function<std::optional<QString>(const QString &, const QString &)> handler)
{
    FolderHandler() = std::move(handler);
}

void SetColourHandler(std::function<std::optional<int>(int)> handler)
{
    ColourHandler() = std::move(handler);
}

void SetModalHandler(std::function<void(QDialog &)> handler)
{
    ModalHandler() = std::move(handler);
}

}  // namespace vt27
