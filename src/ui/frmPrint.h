#pragma once
// The print settings dialog (top and left margin, colour printing, a preview
// of where the graph sits on the page) and the print command every graph
// window runs behind its Print button.

#include "surface/Surface.h"
#include "common/AppTables.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt27 {

class frmPrint : public QDialog {
    Q_OBJECT
public:
    // twipsPerUnit: of the margins the boxes hold (56.7 for mm, 1440 for inch).
    explicit frmPrint(QWidget *owner, double twipsPerUnit);
    ~frmPrint() override;

    // True when the dialog was left with Print.
    bool IsPrint() const { return m_isPrint; }
    // Enables the margin boxes and their labels; when false the preview's
    // rectangle fills almost the whole page.
    void AllowSetMargin(bool allow);
    void DrawMarginPreview();
    // The preview as drawn last (for tests and screenshots).
    QImage Preview() const { return m_preview; }

    QLabel *Picture1;
    std::array<QLineEdit *, 2> TextMARGIN{};   // 0 top, 1 left
    std::array<QLabel *, 4> Label{};           // Label1 .. Label4
    QCheckBox *Check1;                         // colour printing
    QPushButton *Command3;                     // Print
    QPushButton *Command4;                     // Cancel

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void finish(bool print);
    double innerWidth() const;
    double innerHeight() const;

    double m_twipsPerUnit;
    bool m_allowSetMargin = true;
    bool m_isPrint = false;
    QImage m_preview;
};

// --- The print command ---------------------------------------------------

// What went wrong while printing, shown as "Number : ..." under the title
// "システムエラー".
struct PrintError {
    int number = 0;
    QString source;
    QString description;
};

// One printed page: the surface to draw on in twips from the printer's
// origin, then the end of the document.
class PrintedPage {
public:
    virtual ~PrintedPage() = default;
    virtual Surface &surface() = 0;
    // Sends the page. False, with the error, when it could not be sent.
    virtual bool finish(PrintError &error) = 0;
    // Drops the page after a failure: nothing half-drawn is printed later.
    virtual void discard() = 0;
};

// Opens a landscape page in colour or monochrome; nothing, with the error,
// when there is no printer or it cannot start a page.
using PageOpener = std::function<std::unique_ptr<PrintedPage>(bool colour, PrintError &error)>;

// The system's default printer, or a PDF file when VT27_PRINT_PDF names one.
std::unique_ptr<PrintedPage> OpenPrinterPage(bool colour, PrintError &error);
// A PDF file through the same printer path (the system printer's stand-in).
std::unique_ptr<PrintedPage> OpenPdfPage(const QString &path, bool colour, PrintError &error);
// Test seam: where pages go (an empty function restores OpenPrinterPage).
void SetPageOpener(PageOpener opener);

// The graph drawn on the page, with the margins as offsets in twips.
using DrawOnPage = std::function<void(Surface &surface, std::int16_t leftOffset, std::int16_t topOffset)>;

// The Print button of a graph window: the dialog filled from the window's
// copy of the print settings and shown modally over `owner`; the boxes, the
// colour box and the outcome read back into the copy; then, when Print was
// chosen, one landscape page drawn and sent. A failure is shown to the user.
// True when a page was sent.
bool PrintGraphPage(QWidget *owner, PrintSettings &windowCopy, bool allowSetMargin, const DrawOnPage &draw);

}  // namespace vt27
