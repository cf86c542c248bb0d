// Progress's member table against docs/reference.md's Progress section and the "progress." lines of
// the editor's catalogue data/commands.txt: the same names, both ways.
#include "host/progressobject.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace {

using Names = std::set<QString>;

QString sourceText(const char* relative) {
    QFile file(QStringLiteral(QV_SOURCE_DIR "/") + QLatin1String(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return QString::fromUtf8(file.readAll());
}

Names tableNames() {
    Names names;
    for (const vbs::MemberTable::Entry& e : qv::host::ProgressObject::table().entries())
        names.insert(QString::fromStdU16String(e.name).toLower());
    return names;
}

// "progress.Name ..." and "progress.Label1.Caption = ...": the name after "progress.".
Names catalogueNames(const QString& text) {
    static const QRegularExpression member(QStringLiteral("^progress\\.(\\w+)"));
    Names names;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (const auto m = member.match(line); m.hasMatch()) names.insert(m.captured(1).toLower());
    return names;
}

// The backticked names in the first cell of the rows of the Progress section's member table.
Names referenceNames(const QString& text) {
    static const QRegularExpression backticked(QStringLiteral("`(\\w+)`"));
    Names names;
    const QString section =
        text.section(QStringLiteral("\n## Progress"), 1).section(QStringLiteral("\n## "), 0, 0);
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("| `"))) continue;
        for (auto it = backticked.globalMatch(line.section(QLatin1Char('|'), 1, 1)); it.hasNext();)
            names.insert(it.next().captured(1).toLower());
    }
    return names;
}

QStringList differences(const char* list, const Names& listed) {
    const Names bound = tableNames();
    QStringList out;
    for (const QString& name : bound)
        if (!listed.count(name))
            out << QStringLiteral("%1 does not list Progress.%2").arg(QLatin1String(list), name);
    for (const QString& name : listed)
        if (!bound.count(name))
            out << QStringLiteral("%1 lists Progress.%2, which Progress does not have")
                       .arg(QLatin1String(list), name);
    return out;
}

TEST(ProgressMemberListTest, TheReferenceAndTheCatalogueNameEveryMemberAndNoOther) {
    ASSERT_GE(tableNames().size(), 12u);
    for (const auto& [list, names] :
         {std::pair{"docs/reference.md", referenceNames(sourceText("docs/reference.md"))},
          std::pair{"data/commands.txt", catalogueNames(sourceText("data/commands.txt"))}}) {
        const QStringList diff = differences(list, names);
        EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
    }
    const QStringList drift =
        differences("list", catalogueNames(QStringLiteral("progress.show\r\nprogress.Fly")));
    EXPECT_EQ(drift.filter(QStringLiteral("list does not list Progress.hide")).size(), 1);
    EXPECT_EQ(drift.filter(QStringLiteral("list lists Progress.fly, which Progress does not have")).size(),
              1);
}

} // namespace
