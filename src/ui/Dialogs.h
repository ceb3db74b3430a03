#pragma once
// Message boxes, file, folder and colour pickers, and modal windows, behind
// one seam: tests replace the handlers to answer them without a person.

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace vt27 {

enum class MessageKind { Error, Warning, Question };

struct MessageRequest {
    MessageKind kind;
    QString title;
    QString text;
};

// Shows a message box; for a question returns true on Yes.
bool ShowMessage(QWidget *parent, const MessageRequest &request);

struct FileRequest {
    bool save = false;
    QString title;
    QString filter;           // "VT-27 Parameter files (*.VPF)"
    QString defaultSuffix;    // "VPF"
    QString folder;
};
// The request of the parameter file dialogs (open or save).
FileRequest ParameterFileRequest(bool save);
// The chosen path, or nothing when cancelled.
std::optional<QString> ChooseFile(QWidget *parent, const FileRequest &request);
std::optional<QString> ChooseFolder(QWidget *parent, const QString &title, const QString &initialFolder);

// The colour dialog opened on `initial` (24-bit, red in the low byte); the
// chosen colour, or nothing when cancelled.
std::optional<int> ChooseColour(QWidget *parent, int initial);

// Runs a dialog modally (exec). Tests get each dialog once it is shown.
int ExecModal(QDialog &dialog);

// Test seams: replace the handlers (an empty function restores the default).
void SetMessageHandler(std::function<bool(const MessageRequest &)> handler);
void SetFileHandler(std::function<std::optional<QString>(const FileRequest &)> handler);
void SetFolderHandler(std::function<std::optional<QString>(const QString &title, const QString &initial)> handler);
void SetColourHandler(std::function<std::optional<int>(int initial)> handler);
// Called (from the dialog's own event loop) right after a modal dialog shows.
void SetModalHandler(std::function<void(QDialog &)> handler);

}  // namespace vt27
