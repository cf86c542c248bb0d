// Reading the command catalogue and the error patterns, with their quirks.
#include "editor/catalogue.h"

#include "qstringprinter.h"

#include <gtest/gtest.h>

using qv::editor::catalogueFromTexts;

// Feeds small texts to the catalogue reader and checks the command names and error patterns it
// returns, including the entries that come out empty and the case of files that do not exist.
TEST(Catalogue, NamesAreThePartBeforeTheFirstBlankAndEveryPieceCountsEmptyOnesIncluded) {
    const auto catalogue = catalogueFromTexts(
        QStringLiteral("fx.Blur radius\r\n fx.Indented\r\n\r\nprogress.show\r\nfx.Resize intA, intB\r\n"),
        QString());
    // " fx.Indented" starts with a blank, so its name is empty; the empty line and the piece after
    // the final CR LF give the other two.
    EXPECT_EQ(catalogue.CommandList, (QStringList{"fx.Blur", "", "", "progress.show", "fx.Resize", ""}));
}

TEST(Catalogue, ErrorPatternsAreWholeLinesWithVbcrlfMadeALineBreak) {
    const auto catalogue = catalogueFromTexts(
        QString(), QStringLiteral("fx.SaveFile{vbcrlf}fx.SaveFile\r\nfx.Resize 0, \r\n{VBCRLF}"));
    // Only the lower-case marker is replaced, and the blank after "0," is kept.
    EXPECT_EQ(catalogue.ErrorPatterns,
              (QStringList{"fx.SaveFile\r\nfx.SaveFile", "fx.Resize 0, ", "{VBCRLF}"}));
}

TEST(Catalogue, MissingFilesGiveEmptyLists) {
    const auto catalogue = qv::editor::LoadCommandCatalogue(QStringLiteral("\\nowhere\\commands.txt"),
                                                            QStringLiteral("\\nowhere\\errors.txt"));
    EXPECT_TRUE(catalogue.CommandList.isEmpty());
    EXPECT_TRUE(catalogue.ErrorPatterns.isEmpty());
}
