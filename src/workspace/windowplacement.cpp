// Window placement through the settings store.
#include "workspace/windowplacement.h"

#include "support/settingsstore.h"
#include "workspace/twips.h"

#include <QWidget>

namespace qv::workspace {

namespace {

const QString Section = QStringLiteral("Settings");

int stateNumber(const QWidget* form) {
    if (form->isMinimized()) return 1;
    if (form->isMaximized()) return 2;
    return 0;
}

} // namespace

void SaveWindowPlacement(QWidget* form, const QString& name) {
    using support::WriteSetting;
    WriteSetting(Section, name + QStringLiteral("window"),
                 QVariant::fromValue<short>(short(stateNumber(form))));
    // The bounds the window has in the normal state, also while it is maximised or minimised.
    const QRect bounds = stateNumber(form) == 0 ? form->geometry() : form->normalGeometry();
    WriteSetting(Section, name + QStringLiteral("left"), pixelsToTwips(form, bounds.x()));
    WriteSetting(Section, name + QStringLiteral("top"), pixelsToTwips(form, bounds.y()));
    WriteSetting(Section, name + QStringLiteral("width"), pixelsToTwips(form, bounds.width()));
    WriteSetting(Section, name + QStringLiteral("height"), pixelsToTwips(form, bounds.height()));
}

void RestoreWindowPlacement(QWidget* form, const QString& name) {
    using support::ReadSetting;
    const QRect now = form->geometry();
    const auto read = [&](const char* suffix, int pixels) {
        return twipsToPixels(
            form,
            ReadSetting(Section, name + QString::fromLatin1(suffix), pixelsToTwips(form, pixels)).toInt());
    };
    form->setGeometry(read("left", now.x()), read("top", now.y()), read("width", now.width()),
                      read("height", now.height()));
    switch (ReadSetting(Section, name + QStringLiteral("window"), stateNumber(form)).toInt()) {
    case 1: form->setWindowState(Qt::WindowMinimized); break;
    case 2: form->setWindowState(Qt::WindowMaximized); break;
    default: form->setWindowState(Qt::WindowNoState); break;
    }
}

} // namespace qv::workspace
