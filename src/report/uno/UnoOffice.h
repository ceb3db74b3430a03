#pragma once
// One office process for one report run: started with a private profile and
// a unique pipe, connected through the URP bridge within a time limit, and
// stopped (killed when it lingers) at the end. It never outlives this
// program (see OfficeLifeline). Used from one thread, but Kill from any.

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "OfficeLifeline.h"

#include <QString>
#include <atomic>
#include <memory>

class QProcess;
class QTemporaryDir;

namespace vt27::uno {

namespace css = com::sun::star;

class UnoOffice {
public:
    UnoOffice();
    ~UnoOffice();
    UnoOffice(const UnoOffice &) = delete;
    UnoOffice &operator=(const UnoOffice &) = delete;

    // program: the office executable (empty: the installed one).
    bool Start(const QString &program, int timeoutMs, QString *error);
    void Stop(int timeoutMs);
    bool Alive() const;
    qint64 ProcessId() const;
    // Ends the office's processes at once; safe from any thread (a call
    // blocked on the office then returns).
    void Kill() const;
    // The office's component context; null when not connected.
    css::uno::Reference<css::uno::XComponentContext> Context() const { return m_remote; }

private:
    std::unique_ptr<QProcess> m_process;
    std::atomic<qint64> m_pid{0};   // the launcher's, which leads the group; kept: the group outlives it
    OfficeLifeline m_lifeline;
    std::unique_ptr<QTemporaryDir> m_profile;
    css::uno::Reference<css::uno::XComponentContext> m_remote;
};

// Where the installed office lives; VT27_OFFICE names another executable.
QString DefaultOfficeProgram();

}  // namespace vt27::uno
