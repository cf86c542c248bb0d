// The generated reference document: every command of the catalogue has an entry that starts with its
// name, and dynamic help's search lands on that entry.
#include "editor/referencertf.h"

#include "editor/catalogue.h"
#include "editor/referencefind.h"
#include "editor/richtextbox.h"
#include "qstringprinter.h"
#include "support/automationprefs.h"
#include "support/paths.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qv::editor;

namespace {

// The names an entry's first line lists: its text up to the first tab, split at ", ".
QStringList entryNames(const QTextBlock& block) {
    return block.text().section(QLatin1Char('\t'), 0, 0).split(QStringLiteral(", "));
}

} // namespace

TEST(ReferenceRtf, EveryCatalogueCommandHasAnEntryAndDynamicHelpFindsIt) {
    QFile file(QStringLiteral(QV_REFERENCE_RTF));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build writes " << QV_REFERENCE_RTF;
    QFile source(QStringLiteral(QV_SOURCE_DIR "/docs/reference.md"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), referenceRtf(QString::fromUtf8(source.readAll())))
        << "index.rtf is out of date";

    QTextDocument doc;
    RichTextBox box(&doc);
    ASSERT_TRUE(box.LoadFile(QStringLiteral(QV_REFERENCE_RTF)));
    const CommandCatalogue catalogue =
        LoadCommandCatalogue(qv::support::toSystemPath(QStringLiteral(QV_SOURCE_DIR "/data/commands.txt")),
                             qv::support::toSystemPath(QStringLiteral(QV_SOURCE_DIR "/data/errors.txt")));
    qv::support::automationPrefs().DynamicHelp = true;
    int checked = 0;
    for (const QString& name : catalogue.CommandList) {
        if (name.isEmpty()) continue;
        const int found = box.Find(name, 0);
        ASSERT_GE(found, 0) << name.toStdString();
        // Dynamic help looks up "fx." names only.
        if (name.startsWith(QLatin1String("fx."))) {
            const QTextBlock block = doc.findBlock(found);
            EXPECT_TRUE(entryNames(block).contains(name, Qt::CaseInsensitive))
                << name.toStdString() << " first found in: " << block.text().toStdString();
            // The pane puts the caret 20 characters before the entry and selects nothing.
            EXPECT_EQ(AutoFind(box, name), found);
            EXPECT_EQ(box.SelStart(), found - 20);
            EXPECT_EQ(box.SelLength(), 0);
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}
