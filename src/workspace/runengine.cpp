// The program's run engine: the dispatcher, with the check run's full file access on the host.
#include "workspace/runengine.h"

#include "engine/dispatcher.h"
#include "host/progress.h"
#include "host/scripthost.h"

namespace qv::workspace {

QString HostRunEngine::RunCommandLine(const QString& commandLine, bool preview, bool checkRun) {
    struct FileAccess {
        host::ScriptHost& host;
        bool readOnly;
        ~FileAccess() { host.setPreviewFilesReadOnly(readOnly); }
    } restore{m_host, m_host.previewFilesReadOnly()};
    if (checkRun) m_host.setPreviewFilesReadOnly(false);
    const QString result = m_dispatcher.RunCommandLine(commandLine, preview);
    // Every run shows the progress window (the template's "progress.show"); a preview or check run
    // on the example photo is no batch the user waits for, so its window does not stay on screen.
    if (preview && m_host.progress()) m_host.progress()->hide();
    return result;
}

void HostRunEngine::interrupt() {
    m_host.interrupt();
}

} // namespace qv::workspace
