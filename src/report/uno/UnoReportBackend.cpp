// Runs the office for a report run and makes each workbook: a new
// view-less document, the template's page copied in and filled (see
// UnoReportPage.cpp), stored as .xls and closed.

#include "UnoReportBackend.h"

#include "PngEncode.h"

#include <QDir>

#include <system_error>

namespace vt27::uno {

namespace {
// Beyond the office's own start limit: its error is clearer than an expiry.
constexpr int kStartMarginMs = 5000;
}  // namespace

OfficeThread::End UnoReportBackend::Call(const std::function<void()> &job, int limitMs, bool cancellable) const
{
    return m_thread.Run(job, limitMs, cancellable ? m_options.isCancelled : std::function<bool()>(),
                        [this] { m_office.Kill(); });
}

bool UnoReportBackend::Open(const QString &templatePath, const ReportBackendOptions &options)
{
    Close();
    m_templatePath = templatePath;
    m_options = options;
    m_restarts = 0;
    m_addresses.clear();
    m_ranges.clear();
    m_needsDateFormat.clear();
    m_templateDateFormats.clear();
    m_pageStyleName.clear();
    if (!QFileInfo(templatePath).isFile()) {
        m_error = QStringLiteral("no template at %1").arg(templatePath);
        return false;
    }
    bool opened = false;
    const OfficeThread::End end = Call(
        [&] {
            opened = m_office.Start(m_options.officeProgram, m_options.startTimeoutMs, &m_error) && OpenTemplate();
            if (opened)
                OfficeReady();
        },
        m_options.startTimeoutMs + m_options.callTimeoutMs + kStartMarginMs);
    if (end != OfficeThread::End::Done)
        m_error = end == OfficeThread::End::Cancelled ? QStringLiteral("cancelled while the office started")
                                                      : QStringLiteral("the office did not start in time");
    if (!opened || end != OfficeThread::End::Done) {
        Close();
        return false;
    }
    return true;
}

ReportOutcome UnoReportBackend::Create(const ReportRequest &request)
{
    // A dead office is restarted and the record redone; a third death in
    // a row means something in this record or machine kills it. One that
    // passes the limit twice for the record fails only that record.
    int deaths = 0;
    bool expiredOnce = false;
    for (;;) {
        bool ready = false;
        OfficeThread::End end =
            Call([&] { ready = EnsureOffice(); },
                 m_options.startTimeoutMs + m_options.callTimeoutMs + kStartMarginMs);
        if (end == OfficeThread::End::Cancelled)
            return ReportOutcome::Cancelled;
        if (end == OfficeThread::End::Expired || !ready) {
            Call([this] { ForgetOfficeObjects(); m_office.Stop(0); }, m_options.stopTimeoutMs, false);
            return ReportOutcome::OfficeLost;
        }

        const QDateTime begun = QDateTime::currentDateTimeUtc();
        ReportOutcome outcome = ReportOutcome::SaveFailed;
        bool died = false;
        end = Call([&] { outcome = Attempt(request, died); }, m_options.callTimeoutMs);
        if (end == OfficeThread::End::Done && !died) {
            if (outcome != ReportOutcome::Saved)
                RemoveSaveLeftovers(request.outputPath, begun);
            return outcome;
        }
        if (end != OfficeThread::End::Done) {
            // Ended under the call: let its process go before a new one starts.
            Call([this] { ForgetOfficeObjects(); m_office.Stop(0); }, m_options.stopTimeoutMs, false);
        }
        RemoveSaveLeftovers(request.outputPath, begun);
        if (end == OfficeThread::End::Cancelled)
            return ReportOutcome::Cancelled;
        if (end == OfficeThread::End::Expired) {
            m_error = QStringLiteral("the office did not answer within %1 ms while writing %2")
                          .arg(m_options.callTimeoutMs)
                          .arg(request.outputPath);
            if (expiredOnce)
                return ReportOutcome::SaveFailed;
            expiredOnce = true;
        } else if (++deaths >= 3) {
            return ReportOutcome::OfficeLost;
        }
    }
}

bool UnoReportBackend::EnsureOffice()
{
    if (m_template.is() && m_office.Alive())
        return true;
    return Restart();
}

ReportOutcome UnoReportBackend::Attempt(const ReportRequest &request, bool &died)
{
    try {
        return Build(request);
    } catch (const OfficeDied &) {
        m_error = QStringLiteral("the office died while writing %1").arg(request.outputPath);
    } catch (...) {
        // Nothing may cross the plugin boundary; a live office means
        // this record failed, a dead one that it is redone.
        if (m_office.Alive())
            return ReportOutcome::SaveFailed;
    }
    m_template.clear();
    died = true;
    return ReportOutcome::OfficeLost;
}

void UnoReportBackend::RemoveSaveLeftovers(const QString &outputPath, const QDateTime &since)
{
    const QFileInfo output(outputPath);
    QDir folder = output.absoluteDir();
    // Only what appeared during this save (the file system's clock may lag a little).
    const QDateTime from = since.addSecs(-2);
    const QStringList names = folder.entryList({QStringLiteral(".~lock.") + output.fileName() + u'#',
                                                QStringLiteral("lu*.tmp")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (QFileInfo(folder.filePath(name)).lastModified().toUTC() >= from)
            folder.remove(name);
    }
}

void UnoReportBackend::OfficeReady()
{
    if (m_options.officeReady)
        m_options.officeReady(m_office.ProcessId());
}

qint64 UnoReportBackend::OfficeProcessId() const
{
    qint64 pid = 0;
    Call([&] { pid = m_office.ProcessId(); }, 0, false);
    return pid;
}

bool UnoReportBackend::Resave(const QString &sourcePath, const QString &targetPath)
{
    bool saved = false;
    Call(
        [&] {
            if (!m_office.Alive())
                return;
            Reference<css::lang::XComponent> book;
            try {
                saved = Step([&] {
                    book = NewDocument();
                    Reference<css::frame::XLoadable>(book, UNO_QUERY_THROW)
                        ->load(Props({Prop("URL", Any(FileUrl(sourcePath))),
                                      Prop("FilterName", Any(OUString("MS Excel 97")))}));
                    Reference<css::frame::XStorable>(book, UNO_QUERY_THROW)
                        ->storeToURL(FileUrl(targetPath), Props({Prop("FilterName", Any(OUString("MS Excel 97"))),
                                                                 Prop("Overwrite", Any(true))}));
                });
                CloseBook(book);
            } catch (const OfficeDied &) {
                saved = false;
            }
        },
        m_options.callTimeoutMs);
    return saved;
}

void UnoReportBackend::Close()
{
    // Not cancellable: the office is to go whatever the user pressed. A hung
    // one is killed at the limit; the second call then only reaps it.
    const auto stop = [this] {
        if (m_template.is()) {
            try {
                Reference<css::util::XCloseable>(m_template, UNO_QUERY_THROW)->close(true);
            } catch (...) {
            }
        }
        ForgetOfficeObjects();
        m_office.Stop(m_options.stopTimeoutMs);
    };
    if (Call(stop, m_options.callTimeoutMs + m_options.stopTimeoutMs, false) != OfficeThread::End::Done)
        Call([this] { ForgetOfficeObjects(); m_office.Stop(0); }, 0, false);
}

void UnoReportBackend::ForgetOfficeObjects()
{
    m_template.clear();
    m_define.clear();
    m_format.clear();
    m_templateDrawPages.clear();
    m_factory.clear();
    m_graphics.clear();
    m_annotated.clear();
    m_templateDateFormats.clear();
}

bool UnoReportBackend::Restart()
{
    ForgetOfficeObjects();
    m_office.Stop(2000);
    ++m_restarts;
    if (!m_office.Start(m_options.officeProgram, m_options.startTimeoutMs, &m_error) || !OpenTemplate())
        return false;
    OfficeReady();
    return true;
}

Reference<css::lang::XComponent> UnoReportBackend::NewDocument()
{
    const Reference<css::uno::XComponentContext> ctx = m_office.Context();
    if (!m_factory.is())
        m_factory = ctx->getServiceManager();
    Reference<css::lang::XComponent> doc(
        m_factory->createInstanceWithContext("com.sun.star.sheet.SpreadsheetDocument", ctx), UNO_QUERY_THROW);
    return doc;
}

bool UnoReportBackend::OpenTemplate()
{
    try {
        Reference<css::lang::XComponent> doc = NewDocument();
        Reference<css::frame::XLoadable> loadable(doc, UNO_QUERY_THROW);
        // From memory: the office neither locks the file nor could ever
        // write it, and the copy it keeps can be prepared once per run
        // (a document loaded read-only from its file ignores changes).
        QFile file(m_templatePath);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("the template cannot be read: ") + file.errorString();
            return false;
        }
        const QByteArray bytes = file.readAll();
        const Sequence<sal_Int8> data(reinterpret_cast<const sal_Int8 *>(bytes.constData()),
                                      static_cast<sal_Int32>(bytes.size()));
        loadable->load(Props({Prop("URL", Any(OUString("private:stream"))),
                              Prop("InputStream", Any(css::io::SequenceInputStream::createStreamFromSequence(
                                                      m_office.Context(), data))),
                              Prop("FilterName", Any(OUString("MS Excel 97")))}));
        m_template = doc;
        const Reference<css::container::XNameAccess> sheets(
            Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)->getSheets(), UNO_QUERY_THROW);
        if (!sheets->hasByName("format") || !sheets->hasByName("define")) {
            m_error = QStringLiteral("the template lacks the sheet \"format\" or \"define\"");
            return false;
        }
        m_define.set(sheets->getByName("define"), UNO_QUERY_THROW);
        m_format.set(sheets->getByName("format"), UNO_QUERY_THROW);
        ReadPageSetup(doc, sheets);
        ReadAnnotatedCells();
        // Without touching the draw pages the copy drops the template's pictures.
        m_templateDrawPages = Reference<css::drawing::XDrawPagesSupplier>(doc, UNO_QUERY_THROW)->getDrawPages();
        return true;
    } catch (const css::uno::Exception &e) {
        m_error = QStringLiteral("the template cannot be read: ") + Q(e.Message);
    } catch (...) {
        m_error = QStringLiteral("the template cannot be read");
    }
    return false;
}

bool UnoReportBackend::Step(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const css::lang::DisposedException &) {
        throw OfficeDied{};
    } catch (const css::uno::Exception &e) {
        if (!m_office.Alive())
            throw OfficeDied{};
        m_error = Q(e.Message);
    } catch (const OfficeDied &) {
        throw;
    } catch (...) {
        if (!m_office.Alive())
            throw OfficeDied{};
        m_error = QStringLiteral("unexpected failure");
    }
    return false;
}

ReportOutcome UnoReportBackend::Build(const ReportRequest &request)
{
    // The picture is read and made PNG on another thread while the office
    // builds the page: the program would only wait meanwhile.
    std::future<QByteArray> picture;
    if (!request.picturePath.isEmpty() && QFileInfo(request.picturePath).isFile()) {
        try {
            picture = std::async(std::launch::async, PictureBytesForOffice, request.picturePath);
        } catch (const std::system_error &) {
            // No thread to spare: made when it is needed.
            picture = std::async(std::launch::deferred, PictureBytesForOffice, request.picturePath);
        }
    }

    // Before the copy: date and time formats come along with the page.
    for (const ReportCellValue &value : request.cells) {
        if (value.kind == ReportCellValue::Kind::Date)
            FormatTemplateDateCell(value, request.dateFormatCode);
        else if (value.kind == ReportCellValue::Kind::Time)
            FormatTemplateDateCell(value, request.timeFormatCode);
    }

    Reference<css::lang::XComponent> book;
    Reference<css::sheet::XSpreadsheetDocument> bookSheets;
    QStringList defaultSheets;
    if (!Step([&] {
            book = NewDocument();
            Reference<css::frame::XLoadable>(book, UNO_QUERY_THROW)->initNew();
            bookSheets.set(book, UNO_QUERY_THROW);
            // Default sheet names are localised: take them before the copy.
            const Sequence<OUString> names = bookSheets->getSheets()->getElementNames();
            for (const OUString &n : names)
                defaultSheets << Q(n);
        })) {
        CloseBook(book);
        return ReportOutcome::SaveFailed;
    }

    ReportOutcome outcome = ReportOutcome::SaveFailed;
    try {
        sal_Int32 index = -1;
        Step([&] {
            m_templateDrawPages->getCount();
            const Reference<css::sheet::XSpreadsheets2> sheets(bookSheets->getSheets(), UNO_QUERY_THROW);
            index = sheets->importSheet(Reference<css::sheet::XSpreadsheetDocument>(m_template, UNO_QUERY_THROW),
                                        "format", 0);
        });
        Reference<css::sheet::XSpreadsheet> page;
        if (index >= 0) {
            Step([&] {
                const Reference<css::container::XIndexAccess> sheets(bookSheets->getSheets(), UNO_QUERY_THROW);
                page.set(sheets->getByIndex(index), UNO_QUERY_THROW);
            });
        }
        Reference<css::table::XCellRange> cells;
        if (page.is())
            Step([&] { cells.set(page, UNO_QUERY_THROW); });
        if (cells.is()) {
            Step([&] { Reference<css::container::XNamed>(page, UNO_QUERY_THROW)->setName(U(request.sheetName)); });
            WriteMappedCells(cells, request);
            FormatDateCells(book, cells, request);
            ApplyPageSetup(book, page);
            InsertPicture(book, page, request, picture);
        }
        cells.clear();
        page.clear();
        Step([&] {
            const Reference<css::container::XNameContainer> sheets(bookSheets->getSheets(), UNO_QUERY_THROW);
            qsizetype left = defaultSheets.size() + (index >= 0 ? 1 : 0);
            for (const QString &name : defaultSheets) {
                if (name == request.sheetName || left <= 1)
                    continue;
                // One missing sheet must not keep the others.
                if (Step([&] { sheets->removeByName(U(name)); }))
                    --left;
            }
        });
        // The office would create a missing folder; a report folder that
        // is not there is a failed save, as the user is to be told.
        if (!QFileInfo(QFileInfo(request.outputPath).absolutePath()).isDir())
            m_error = QStringLiteral("no folder for %1").arg(request.outputPath);
        else if (Step([&] {
                Reference<css::frame::XStorable>(book, UNO_QUERY_THROW)
                    ->storeToURL(FileUrl(request.outputPath),
                                 Props({Prop("FilterName", Any(OUString("MS Excel 97"))), Prop("Overwrite", Any(true))}));
            }))
            outcome = ReportOutcome::Saved;
    } catch (const OfficeDied &) {
        bookSheets.clear();
        book.clear();
        throw;
    }
    bookSheets.clear();
    CloseBook(book);
    return outcome;
}

void UnoReportBackend::CloseBook(Reference<css::lang::XComponent> &book)
{
    if (!book.is())
        return;
    Step([&] { Reference<css::util::XCloseable>(book, UNO_QUERY_THROW)->close(true); });
    book.clear();
}

}  // namespace vt27::uno

extern "C" __attribute__((visibility("default"))) vt27::ReportBackend *vt27_create_report_backend(int interfaceVersion)
{
    if (interfaceVersion != vt27::kReportBackendInterfaceVersion)
        return nullptr;
    return new vt27::uno::UnoReportBackend();
}
