// The program's run engine: the dispatcher, with the check run's full file access on the host.
#include "runengine.h"

#include "dispatcher.h"
#include "scripthost.h"

namespace qv::workspace {

QString HostRunEngine::RunCommandLine(const QString& commandLine, bool preview, bool checkRun) {
    struct FileAccess {
        engine::ScriptHost& host;
        bool readOnly;
        ~FileAccess() { host.setPreviewFilesReadOnly(readOnly); }
    } restore{m_host, m_host.previewFilesReadOnly()};
    if (checkRun) m_host.setPreviewFilesReadOnly(false);
    return m_dispatcher.RunCommandLine(commandLine, preview);
}

void HostRunEngine::interrupt() {
    m_host.interrupt();
}

} // namespace qv::workspace
