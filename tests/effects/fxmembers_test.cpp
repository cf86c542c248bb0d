// FX's member table against the two lists written for people: docs/reference.md and the editor's
// catalogue data/commands.txt. Every mismatch is reported on its own line, naming the member.
#include "effects/clsqveffects.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace qv::effects::test {
namespace {

using vbs::MemberKind;
using vbs::ParamType;

// One member as a list describes it. Parameters of a property are its index arguments.
struct Listed {
    bool property = false;
    // Has a meaning only when property is true.
    bool readOnly = false;
    // Counts the optional parameters too. For a property the assigned value is not counted.
    int params = 0;
    int optionals = 0;
    QStringList paramNames; // the catalogue's, "[name]" when optional; the value's name for a property
    QString type;           // the reference's type of a property, where it gives one
};

// One member as the table has it.
struct Bound {
    // A property has separate table entries for reading and assigning, which are merged here under
    // one name. assign stands for Let and Set alike.
    bool method = false, get = false, assign = false;
    int params = 0;
    int optionals = 0;
    QStringList paramNames;
    QString type;
};

QString typeName(ParamType t) {
    // The texts are indexed by the value of ParamType, so their order must follow its declaration,
    // and a new type needs its text here.
    static const char* const names[] = {"Integer", "Long",   "Single",  "Double",
                                        "Boolean", "String", "Variant", "Object"};
    return QString::fromLatin1(names[static_cast<int>(t)]);
}

QString nameOf(const vbs::Param& p) {
    // A parameter without a name shows as "?", which makes it stand out in the reported
    // difference. The brackets follow the catalogue's way of marking optional ones, so both lists
    // can be compared as plain text.
    const QString name = p.name ? QString::fromStdU16String(p.name) : QStringLiteral("?");
    return p.optional ? QLatin1Char('[') + name + QLatin1Char(']') : name;
}

std::map<QString, Bound> boundMembers() {
    std::map<QString, Bound> out;
    for (const vbs::MemberTable::Entry& e : clsQVEffects::table().entries()) {
        // The first entry of a name creates its record and later ones add to it, so nothing here
        // may reset what an earlier entry has set.
        Bound& b = out[QString::fromStdU16String(e.name)];
        const bool assigns = e.kind == MemberKind::Let || e.kind == MemberKind::Set;
        const size_t indexCount = assigns ? e.params.size() - 1 : e.params.size();
        b.method |= e.kind == MemberKind::Method;
        b.get |= e.kind == MemberKind::Get;
        b.assign |= assigns;
        // Only the Get entry supplies the type, since the reference is compared with what a script
        // reads.
        if (e.kind == MemberKind::Get && e.type) b.type = typeName(*e.type);
        if (assigns) {
            // The last parameter of a Let or Set is the assigned value. Its name is what the
            // catalogue writes after "=", and the counts are left to the Get entry.
            b.paramNames = {nameOf(e.params.back())};
            continue;
        }
        b.params = int(indexCount);
        b.optionals =
            int(std::count_if(e.params.begin(), e.params.end(), [](auto& p) { return p.optional; }));
        // The index names of a Get are not collected. The value's name from Let or Set therefore
        // survives, whichever entry comes first.
        if (e.kind == MemberKind::Method)
            for (const vbs::Param& p : e.params)
                b.paramNames << nameOf(p);
    }
    return out;
}

QString readSourceFile(const char* relative) {
    QFile file(QStringLiteral(QV_SOURCE_DIR "/") + QLatin1String(relative));
    // A file that cannot be opened fails the test here but does not stop it. The text is then
    // empty, and every member is reported as not listed as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return QString::fromUtf8(file.readAll());
}

// data/commands.txt: "fx.Name = value (...)", "fx.Name (read only, ...)", "fx.Name a, [b] (...)".
std::map<QString, Listed> catalogueMembers(const QString& text) {
    std::map<QString, Listed> out;
    // The lines must end in CR LF. With bare LF the whole text would count as a single line.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (!line.startsWith(QStringLiteral("fx."))) continue;
        // Skips the three characters of "fx." and takes everything up to the first space.
        const QString name = line.mid(3).section(QLatin1Char(' '), 0, 0);
        QString rest = line.mid(3 + name.size()).trimmed();
        Listed& l = out[name];
        if (rest.startsWith(QLatin1Char('='))) {
            l.property = true;
            // For "= intValue (...)" only "intValue" is kept. The counts stay 0 because the
            // assigned value is no parameter in this comparison.
            l.paramNames = {rest.mid(1).trimmed().section(QLatin1Char(' '), 0, 0)};
            continue;
        }
        if (rest.startsWith(QStringLiteral("(read only"))) {
            l.property = l.readOnly = true;
            continue;
        }
        // Cuts off the explanation in parentheses that follows the parameters.
        rest = rest.section(QStringLiteral(" ("), 0, 0).trimmed();
        // Splitting an empty text would give one empty name, and a member without parameters would
        // count as having one.
        if (!rest.isEmpty()) l.paramNames = rest.split(QStringLiteral(", "));
        l.params = int(l.paramNames.size());
        // Counts the names wholly in brackets: "intA, intB, intC, [intD]" gives 4 parameters, 1 of
        // them optional.
        l.optionals = int(l.paramNames.filter(QRegularExpression(QStringLiteral("^\\[.*\\]$"))).size());
    }
    return out;
}

// The parameters of a reference cell: `a`, `b` (Type), [`c`], ranges `intA`…`intD`, and
// `s` (String, optional ...).
void countParameters(const QString& cell, Listed& l) {
    // The groups are an opening bracket, the name, the end of a range if there is one, a closing
    // bracket and a note in parentheses right after it.
    static const QRegularExpression name(QStringLiteral("(\\[?)`(\\w+)`(?:…`(\\w+)`)?(\\]?)( \\([^)]*\\))?"));
    for (auto it = name.globalMatch(cell); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString first = m.captured(2), last = m.captured(3);
        // A range is counted by the last letters of its two names: `intA`…`intD` is 'D' - 'A' + 1
        // = 4. Both ends must therefore end in a single letter, in rising order.
        const int count = last.isEmpty() ? 1 : last.back().unicode() - first.back().unicode() + 1;
        l.params += count;
        // An opening bracket counts only for the name or range right after it, so every optional
        // one needs its own. A note containing "optional" has the same effect.
        if (!m.captured(1).isEmpty() || m.captured(5).contains(QStringLiteral("optional")))
            l.optionals += count;
    }
}

// docs/reference.md from "## Life cycle" up to the Progress section: the first cell of every
// "| Member | ..." table names members, the header and the second cell tell their kind and parameters.
std::map<QString, Listed> referenceMembers(const QString& text) {
    static const QRegularExpression backticked(QStringLiteral("`(\\w+)`"));
    std::map<QString, Listed> out;
    // These carry the position from line to line: inside the FX part, inside its Information
    // section, and the header of the current table. An empty header means no member table is open.
    bool inFx = false, information = false;
    QStringList header;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("## "))) {
            // The part starts at "Life cycle", stays on through the sections that follow and ends
            // at "Progress". Headings after that cannot switch it on again, because the second
            // condition needs it to be on already.
            inFx = line.startsWith(QStringLiteral("## Life cycle")) ||
                   (inFx && !line.startsWith(QStringLiteral("## Progress")));
            information = line == QStringLiteral("## Information");
        }
        if (!inFx) continue;
        // Any line that is not a table row closes the table, so the next one must bring its own
        // header.
        if (!line.startsWith(QLatin1Char('|'))) {
            header.clear();
            continue;
        }
        QStringList cells = line.split(QLatin1Char('|'));
        // The outer bars leave an empty piece at both ends: "| a | b |" splits into four, of which
        // the middle two are kept.
        cells = cells.mid(1, cells.size() - 2);
        for (QString& c : cells)
            c = c.trimmed();
        if (cells.value(0) == QStringLiteral("Member")) {
            header = cells;
            continue;
        }
        // Skips the rows of tables whose header does not begin with "Member", and the dashes under
        // the header.
        if (header.isEmpty() || cells.value(0).startsWith(QStringLiteral("---"))) continue;
        Listed l;
        // value() gives an empty text for a missing cell, so a short row does no harm.
        const QString kindColumn = header.value(1), cell = cells.value(1);
        if (kindColumn == QStringLiteral("Type")) {
            l.property = true;
            // Tables with a Type column have no mark for read only; the section they stand in
            // decides it.
            l.readOnly = information;
            // Keeps the first word before the first comma, so "Integer, 0 to 5" gives "Integer".
            l.type = cell.section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 0, 0);
        } else if (kindColumn.startsWith(QLatin1Char('`'))) {
            // Here the header itself names the parameters, and they apply to every row of the
            // table.
            countParameters(kindColumn, l);
        } else if (kindColumn.startsWith(QStringLiteral("Parameter"))) {
            if (cell.startsWith(QStringLiteral("property"))) {
                l.property = true;
                l.readOnly = cell.contains(QStringLiteral("read only"));
                // In "property, Long, read only" the second piece is the type. In "property, read
                // only" that piece is no type, so the type stays empty and is not compared.
                const QString type = cell.section(QLatin1Char(','), 1, 1).trimmed();
                if (!type.isEmpty() && type != QStringLiteral("read only")) l.type = type;
            } else if (const auto as = backticked.match(cell);
                       cell.startsWith(QStringLiteral("as ")) && as.hasMatch()) {
                // Copies the whole description of another member, which must stand in an earlier
                // row: a name not read yet would give an empty description.
                l = out[as.captured(1)];
            } else if (cell != QStringLiteral("—")) {
                countParameters(cell, l);
            }
        }
        // One row may name several members in its first cell, and they all get the same
        // description.
        for (auto it = backticked.globalMatch(cells.value(0)); it.hasNext();)
            out[it.next().captured(1)] = l;
    }
    return out;
}

// The differences between a list and the table, one line each; checkNames compares parameter names.
QStringList differences(const char* list, const std::map<QString, Listed>& listed, bool checkNames) {
    const std::map<QString, Bound> bound = boundMembers();
    QStringList out;
    const QString where = QLatin1String(list);
    // The two loops cover both directions: this one finds members missing from the list, the next
    // one finds unknown names and differing details.
    for (const auto& [name, b] : bound)
        if (!listed.count(name)) out << QStringLiteral("%1 does not list FX.%2").arg(where, name);
    for (const auto& [name, l] : listed) {
        const auto found = bound.find(name);
        if (found == bound.end()) {
            out << QStringLiteral("%1 lists FX.%2, which FX does not have").arg(where, name);
            // Without a table entry there is nothing to compare the details with.
            continue;
        }
        const Bound& b = found->second;
        const QString said = QStringLiteral("%1 says FX.%2 ").arg(where, name);
        if (l.property && b.method) out << said + QStringLiteral("is a property; FX has a method");
        if (!l.property && !b.method) out << said + QStringLiteral("is a method; FX has a property");
        // One test catches both mistakes, as the two flags must be opposites: listed as read only
        // while FX assigns it (true, true), or listed as writable while it does not (false,
        // false).
        if (l.property && l.readOnly == b.assign)
            out << said + (l.readOnly ? QStringLiteral("is read only; FX can assign it")
                                      : QStringLiteral("can be assigned; FX only reads it"));
        if (l.params != b.params || l.optionals != b.optionals)
            out << said + QStringLiteral("takes %1 parameters (%2 optional); FX takes %3 (%4 optional)")
                              .arg(l.params)
                              .arg(l.optionals)
                              .arg(b.params)
                              .arg(b.optionals);
        // A read-only property is left out because its line in the catalogue gives no name for a
        // value.
        if (checkNames && !(l.property && l.readOnly) && l.paramNames != b.paramNames)
            out << said + QStringLiteral("the parameters are \"%1\"; FX names them \"%2\"")
                              .arg(l.paramNames.join(QStringLiteral(", ")),
                                   b.paramNames.join(QStringLiteral(", ")));
        // An empty type means that the list says nothing about it, as the catalogue never does.
        if (!l.type.isEmpty() && l.type != b.type)
            out << said + QStringLiteral("is of type %1; FX reads it as %2").arg(l.type, b.type);
    }
    return out;
}

TEST(FxMemberListTest, TheReferenceDocumentsEveryMemberAsTheTableDeclaresIt) {
    const QStringList diff =
        differences("docs/reference.md", referenceMembers(readSourceFile("docs/reference.md")), false);
    EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
}

TEST(FxMemberListTest, TheEditorsCatalogueListsEveryMemberWithTheTablesParameterNames) {
    const QStringList diff =
        differences("data/commands.txt", catalogueMembers(readSourceFile("data/commands.txt")), true);
    EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
}

// The comparison itself finds each kind of drift, so a green result above means something.
TEST(FxMemberListTest, TheComparisonReportsEachKindOfDrift) {
    // Each line but one holds a single mistake. Flip is right and must stay out of the report, and
    // Mirror is one of the many members left out.
    const std::map<QString, Listed> drifted = catalogueMembers(QStringLiteral(
        "fx.Resize intA\r\nfx.Blur = bValue\r\nfx.Flip\r\nfx.NoSuchMember\r\nfx.IHeight = intValue\r\n"
        "fx.Crop intA, intB, intC, [intD]"));
    const QStringList diff = differences("commands", drifted, true);
    // Exactly one line must match each text, so a difference reported twice fails as well.
    for (const char* expected :
         {"does not list FX.Mirror", "lists FX.NoSuchMember, which FX does not have",
          "FX.Resize takes 1 parameters (0 optional); FX takes 2 (0 optional)",
          "FX.Blur is a property; FX has a method", "FX.IHeight can be assigned; FX only reads it",
          "FX.Crop takes 4 parameters (1 optional); FX takes 4 (0 optional)"})
        EXPECT_TRUE(diff.filter(QLatin1String(expected)).size() == 1)
            << expected << "\n"
            << diff.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(diff.filter(QStringLiteral("FX.Flip")).isEmpty());

    // A small reference with a range, an "as" row, a property and a section after the end of the
    // FX part.
    const std::map<QString, Listed> documented = referenceMembers(
        QStringLiteral("## Life cycle\n| Member | Parameters | What it does |\n|---|---|---|\n"
                       "| `DrawPolygon` | `intA`…`intD` (Integer), [`varoA`…`varoI`] | x |\n"
                       "| `DrawPie` | as `DrawPolygon` | x |\n| `IHeight` | property, Long, read only | x |\n"
                       "## Progress\n| Member | Parameters | What it does |\n| `Show` | — | x |\n"));
    // Show stands below "Progress" and must not be read, which leaves three members.
    ASSERT_EQ(documented.size(), 3u);
    // `intA`…`intD` gives 4 and [`varoA`…`varoI`] gives 9, so 13 in all with 9 optional.
    EXPECT_EQ(documented.at(QStringLiteral("DrawPolygon")).params, 13);
    EXPECT_EQ(documented.at(QStringLiteral("DrawPolygon")).optionals, 9);
    const QStringList docDiff = differences("doc", documented, false);
    // DrawPie took over the 13 and 9 of DrawPolygon through its "as" cell, which its own table
    // entry contradicts.
    EXPECT_EQ(
        docDiff.filter(QStringLiteral("FX.DrawPie takes 13 parameters (9 optional); FX takes 7")).size(), 1);
    EXPECT_EQ(docDiff.filter(QStringLiteral("FX.IHeight is of type Long; FX reads it as Integer")).size(), 1);
}

} // namespace
} // namespace qv::effects::test
