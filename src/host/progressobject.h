// The script object "Progress": the progress window's members as scripts reach them by name.
#pragma once

#include "host/progress.h"

#include "vbscript/binding.h"

namespace qv::host {

// Show, Hide, DoXEvents, Move, Caption, Visible, Left, Top, Width, Height (twips), Label1 (with its
// Caption, also the label's default member) and engine_IX. Names match in any letter case. The
// object refers to the window, which outlives every run and so every script object.
class ProgressObject : public vbs::BoundObject {
public:
    explicit ProgressObject(Progress& progress);

    Progress& progress() const { return m_progress; }
    // Every member of Progress, described once.
    static const vbs::MemberTable& table();

private:
    Progress& m_progress;
    vbs::Object m_label;
};

// Conversions between the script engine's strings and Qt's.
inline QString toQString(const vbs::String& s) {
    return QString::fromStdU16String(s);
}
inline vbs::String toVbsString(const QString& s) {
    return s.toStdU16String();
}

} // namespace qv::host
