// The Progress script object and its Label1 member.
#include "host/progressobject.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace qv::engine {

namespace {
// The rectangle with the given left, top, width and height (those missing keep their value). QRect
// keeps its right and bottom edges, left + width - 1, and gives the width back as right - left + 1:
// both must stay an int, so extreme sizes are cut to the largest that fit.
QRect placed(const QRect& r, const std::array<std::optional<int32_t>, 4>& edges) {
    const int64_t left = edges[0].value_or(r.left()), top = edges[1].value_or(r.top());
    const auto fit = [](int64_t start, int64_t size) {
        const int64_t low = std::max<int64_t>(int64_t(INT_MIN) + 1 - start, int64_t(INT_MIN) + 1);
        const int64_t high = std::min<int64_t>(int64_t(INT_MAX) + 1 - start, INT_MAX);
        return std::clamp<int64_t>(size, low, high);
    };
    const int64_t width = fit(left, edges[2].value_or(r.width()));
    const int64_t height = fit(top, edges[3].value_or(r.height()));
    return QRect(QPoint(int(left), int(top)), QPoint(int(left + width - 1), int(top + height - 1)));
}
} // namespace

using vbs::BoundCall;
using vbs::ParamType;
using vbs::Variant;

namespace {

// Label1 as scripts see it: Caption, which is also its default member (Progress.Label1 = "...").
class LabelObject : public vbs::BoundObject {
public:
    explicit LabelObject(Progress& progress) : BoundObject(u"Label") {
        property(
            u"Caption", ParamType::String,
            [&progress](BoundCall&) { return Variant::fromString(toVbsString(progress.labelCaption())); },
            [&progress](BoundCall&, const Variant& v) {
                progress.setLabelCaption(toQString(v.stringValue()));
            });
        setDefaultMember(u"Caption");
    }
};

} // namespace

ProgressObject::ProgressObject(Progress& progress)
    : BoundObject(u"frmConvProgress"), m_progress(progress), m_label(new LabelObject(progress)) {
    // Show takes the form's optional modal and owner arguments; a progress window is never modal.
    method(u"Show", {vbs::optional(ParamType::Variant), vbs::optional(ParamType::Variant)},
           [this](BoundCall&) {
               m_progress.show();
               return Variant();
           });
    method(u"Hide", {}, [this](BoundCall&) {
        m_progress.hide();
        return Variant();
    });
    method(u"DoXEvents", {}, [this](BoundCall&) {
        m_progress.doEvents();
        return Variant();
    });
    method(u"Move",
           {vbs::param(ParamType::Long), vbs::optional(ParamType::Long), vbs::optional(ParamType::Long),
            vbs::optional(ParamType::Long)},
           [this](BoundCall& c) {
               std::array<std::optional<int32_t>, 4> edges{c.longValue(0)};
               for (size_t i = 1; i < 4; ++i)
                   if (!c.isMissing(i)) edges[i] = c.longValue(i);
               m_progress.setGeometryTwips(placed(m_progress.geometryTwips(), edges));
               return Variant();
           });
    property(
        u"Caption", ParamType::String,
        [this](BoundCall&) { return Variant::fromString(toVbsString(m_progress.caption())); },
        [this](BoundCall&, const Variant& v) { m_progress.setCaption(toQString(v.stringValue())); });
    property(
        u"Visible", ParamType::Boolean,
        [this](BoundCall&) { return Variant::fromBool(m_progress.isVisible()); },
        [this](BoundCall&, const Variant& v) { v.boolValue() ? m_progress.show() : m_progress.hide(); });
    const char16_t* edges[] = {u"Left", u"Top", u"Width", u"Height"};
    for (int i = 0; i < 4; ++i) {
        property(
            edges[i], ParamType::Long,
            [this, i](BoundCall&) {
                const QRect r = m_progress.geometryTwips();
                const int values[] = {r.left(), r.top(), r.width(), r.height()};
                return Variant::fromInt32(values[i]);
            },
            [this, i](BoundCall&, const Variant& v) { setEdge(i, v.int32Value()); });
    }
    // Assigning to the label itself sets its default member, as "Progress.Label1 = ..." does in a form.
    property(
        u"Label1", ParamType::Variant, [this](BoundCall&) { return Variant::fromObject(m_label); },
        [this](BoundCall&, const Variant& v) {
            m_progress.setLabelCaption(toQString(vbs::toStringValue(v)));
        });
    property(u"engine_IX", ParamType::Object,
             [this](BoundCall&) { return Variant::fromObject(m_progress.engineObject()); });
}

void ProgressObject::setEdge(int which, int32_t value) {
    std::array<std::optional<int32_t>, 4> edges;
    edges[size_t(std::clamp(which, 0, 3))] = value;
    m_progress.setGeometryTwips(placed(m_progress.geometryTwips(), edges));
}

} // namespace qv::engine
