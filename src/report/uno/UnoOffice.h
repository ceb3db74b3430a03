#pragma once
// One office process for one report run: started with a private profile and
// a unique pipe, connected through the URP bridge within a time limit, and
// stopped (killed when it lingers) at the end.

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>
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
    // The office's component context; null when not connected.
    css::uno::Reference<css::uno::XComponentContext> Context() const { return m_remote; }

private:
    void KillProcessGroup();

    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;   // kept: the group outlives the launcher
    std::unique_ptr<QTemporaryDir> m_profile;
    css::uno::Reference<css::uno::XComponentContext> m_remote;
};

// Where the installed office lives; VT27_OFFICE names another executable.
QString DefaultOfficeProgram();

}  // namespace vt27::uno
