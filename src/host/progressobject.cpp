// The Progress script object and its Label1 member.
#include "host/progressobject.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace qv::host {

namespace {
// The rectangle with the given left, top, width and height (those missing keep their value). QRect
// keeps its right and bottom edges, left + width - 1, and gives the width back as right - left + 1:
// both must stay an int, so extreme sizes are cut to the largest that fit.
QRect placed(const QRect& r, const std::array<std::optional<int32_t>, 4>& edges) {
    // The sums below are done in 64 bits, since left + width can exceed an int before it is cut. A
    // missing side is taken from r as a position or a size, not as an edge, so a new left moves
    // the rectangle and keeps its width.
    const int64_t left = edges[0].value_or(r.left()), top = edges[1].value_or(r.top());
    const auto fit = [](int64_t start, int64_t size) {
        // Two limits apply at the low end: start + size - 1 must not fall below INT_MIN, and
        // neither must size - 1, which is the right - left that QRect forms when asked for the
        // width.
        const int64_t low = std::max<int64_t>(int64_t(INT_MIN) + 1 - start, int64_t(INT_MIN) + 1);
        // For start = 100 the largest size is INT_MAX - 99, which puts the far edge exactly at
        // INT_MAX. For a negative start the size itself is the limit, INT_MAX.
        const int64_t high = std::min<int64_t>(int64_t(INT_MAX) + 1 - start, INT_MAX);
        // clamp() needs its bounds in order. They are for every int start, because low is never
        // above 1 and high never below 1.
        return std::clamp<int64_t>(size, low, high);
    };
    const int64_t width = fit(left, edges[2].value_or(r.width()));
    const int64_t height = fit(top, edges[3].value_or(r.height()));
    // The two-corner constructor takes the edges as already worked out: left 240 and width 3660
    // give right = 3899. A width of 0 gives right = left - 1 and reads back as 0.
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
    // table() is static, so it can be called here before the object itself exists.
    explicit LabelObject(Progress& progress) : BoundObject(u"Label", table()), m_progress(progress) {}

private:
    // The table is built on the first call and shared by all labels; its functions therefore
    // capture nothing and get the label they act on as their first argument.
    static const vbs::MemberTable& table() {
        using enum vbs::MemberKind;
        static const vbs::MemberTable members(
            u"Caption", std::vector<vbs::Member<LabelObject>>{
                            {u"Caption",
                             Get,
                             {},
                             [](LabelObject& l, BoundCall&) {
                                 // Read from the window at each call, as the label keeps no text
                                 // of its own; a caption set by any other route is seen here too.
                                 return Variant::fromString(toVbsString(l.m_progress.labelCaption()));
                             },
                             ParamType::String},
                            {u"Caption",
                             Let,
                             {vbs::param(ParamType::String, u"sText")},
                             [](LabelObject& l, BoundCall& c) {
                                 l.m_progress.setLabelCaption(toQString(c.string(0)));
                                 return Variant();
                             }},
                        });
        return members;
    }

    // Held by reference, so the window must outlive the label object, including any use a script
    // makes of it through Label1.
    Progress& m_progress;
};

// The sides of the window's rectangle as properties: Left, Top, Width and Height.
template <int Edge> vbs::Variant edgeOf(ProgressObject& p, BoundCall&) {
    const QRect r = p.progress().geometryTwips();
    // This order, left, top, width, height, is the meaning of Edge. setEdgeOf, placed, Move and
    // the entries in the member table use the same indexes, so a change of order has to be made in
    // all of them.
    const int values[] = {r.left(), r.top(), r.width(), r.height()};
    return Variant::fromInt32(values[Edge]);
}
template <int Edge> vbs::Variant setEdgeOf(ProgressObject& p, BoundCall& c) {
    std::array<std::optional<int32_t>, 4> edges;
    // Only this side is filled in; placed() takes the other three from the current rectangle.
    // Setting Left to 500 on a window at 120 moves it and leaves top, width and height alone.
    edges[Edge] = c.longValue(0);
    p.progress().setGeometryTwips(placed(p.progress().geometryTwips(), edges));
    return Variant();
}

} // namespace

// Describes what scripts can reach on Progress. A property that can be read and set has two
// entries under one name, a Get and a Let, and the functions forward to the Progress interface, so
// the same table serves the Qt window and the console line. The nullptr stands where the label's
// table names its default member: this object has none.
const vbs::MemberTable& ProgressObject::table() {
    using enum vbs::MemberKind;
    using Self = ProgressObject;
    const auto edge = vbs::param(ParamType::Long, u"lTwips");
    static const vbs::MemberTable
        members(nullptr, std::vector<vbs::Member<Self>>{
                             // Show takes the form's optional modal and owner arguments; a progress window is
                             // never modal.
                             {u"Show",
                              Method,
                              {vbs::optional(ParamType::Variant, Variant::missing(), u"Modal"),
                               vbs::optional(ParamType::Variant, Variant::missing(), u"OwnerForm")},
                              [](Self& p, BoundCall&) {
                                  p.m_progress.show();
                                  return Variant();
                              }},
                             {u"Hide",
                              Method,
                              {},
                              [](Self& p, BoundCall&) {
                                  p.m_progress.hide();
                                  return Variant();
                              }},
                             {u"DoXEvents",
                              Method,
                              {},
                              [](Self& p, BoundCall&) {
                                  // What this does depends on the Progress in use: the console one
                                  // handles no events and only redraws its line, subject to the
                                  // throttle.
                                  p.m_progress.doEvents();
                                  return Variant();
                              }},
                             {u"Move",
                              Method,
                              {vbs::param(ParamType::Long, u"Left"),
                               vbs::optional(ParamType::Long, Variant::missing(), u"Top"),
                               vbs::optional(ParamType::Long, Variant::missing(), u"Width"),
                               vbs::optional(ParamType::Long, Variant::missing(), u"Height")},
                              [](Self& p, BoundCall& c) {
                                  // Left is the one required argument and fills the first place;
                                  // the other three start out unset.
                                  std::array<std::optional<int32_t>, 4> edges{c.longValue(0)};
                                  for (size_t i = 1; i < 4; ++i)
                                      if (!c.isMissing(i)) edges[i] = c.longValue(i);
                                  // All sides go to the window in one call. "Move 100, , 4000"
                                  // sets left and width and keeps top and height, whereas setting
                                  // the properties one by one would change the geometry once for
                                  // each.
                                  p.m_progress.setGeometryTwips(placed(p.m_progress.geometryTwips(), edges));
                                  return Variant();
                              }},
                             {u"Caption",
                              Get,
                              {},
                              [](Self& p, BoundCall&) {
                                  return Variant::fromString(toVbsString(p.m_progress.caption()));
                              },
                              ParamType::String},
                             {u"Caption",
                              Let,
                              {vbs::param(ParamType::String, u"sText")},
                              [](Self& p, BoundCall& c) {
                                  p.m_progress.setCaption(toQString(c.string(0)));
                                  return Variant();
                              }},
                             {u"Visible",
                              Get,
                              {},
                              [](Self& p, BoundCall&) { return Variant::fromBool(p.m_progress.isVisible()); },
                              ParamType::Boolean},
                             {u"Visible",
                              Let,
                              {vbs::param(ParamType::Boolean, u"bValue")},
                              [](Self& p, BoundCall& c) {
                                  // Takes the same route as the Show and Hide methods, so on the
                                  // console setting Visible to True also switches the progress
                                  // line on and tries a redraw.
                                  c.boolean(0) ? p.m_progress.show() : p.m_progress.hide();
                                  return Variant();
                              }},
                             {u"Left", Get, {}, edgeOf<0>, ParamType::Long},
                             {u"Left", Let, {edge}, setEdgeOf<0>},
                             {u"Top", Get, {}, edgeOf<1>, ParamType::Long},
                             {u"Top", Let, {edge}, setEdgeOf<1>},
                             {u"Width", Get, {}, edgeOf<2>, ParamType::Long},
                             {u"Width", Let, {edge}, setEdgeOf<2>},
                             {u"Height", Get, {}, edgeOf<3>, ParamType::Long},
                             {u"Height", Let, {edge}, setEdgeOf<3>},
                             // Assigning to the label itself sets its default member, as "Progress.Label1 =
                             // ..." does in a form.
                             {u"Label1",
                              Get,
                              {},
                              [](Self& p, BoundCall&) { return Variant::fromObject(p.m_label); },
                              ParamType::Variant},
                             {u"Label1",
                              Let,
                              {vbs::param(ParamType::Variant, u"sText")},
                              [](Self& p, BoundCall& c) {
                                  // The parameter is declared as a Variant, so the value is turned
                                  // into text here. It goes straight to the window's label
                                  // caption, with the same result as setting Label1.Caption; the
                                  // label object is not replaced, and references a script holds to
                                  // it stay valid.
                                  p.m_progress.setLabelCaption(toQString(vbs::toStringValue(c[0])));
                                  return Variant();
                              }},
                             {u"engine_IX",
                              Get,
                              {},
                              [](Self& p,
                                 BoundCall&) { return Variant::fromObject(p.m_progress.engineObject()); },
                              ParamType::Object},
                         });
    return members;
}

// The label is made once, together with this object and for the same window, so reading Label1
// hands out this one instead of building a new object each time.
ProgressObject::ProgressObject(Progress& progress)
    : BoundObject(u"frmConvProgress", table()), m_progress(progress), m_label(new LabelObject(progress)) {}

} // namespace qv::host
