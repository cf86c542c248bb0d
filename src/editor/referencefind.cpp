// Dynamic help's search in the reference document.
#include "editor/referencefind.h"

#include "editor/richtextbox.h"
#include "support/automationprefs.h"

namespace qv::editor {

int AutoFind(RichTextBox& box, const QString& word) {
    if (!support::automationPrefs().DynamicHelp) return -1;
    const int found = box.Find(word);
    if (found > 21) {
        box.setSelStart(box.textLength() - 1);
        box.setSelStart(found - 20);
    }
    return found;
}

} // namespace qv::editor
