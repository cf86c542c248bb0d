// Tests of the console user interface: questions on a terminal, and without one.
#include "support/consoleuserinterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace qv::support;

namespace {

// A console interface reading the given input and writing into a temporary file.
struct Console {
    explicit Console(const char* input, bool interactive)
        : in(std::tmpfile()), out(std::tmpfile()), ui(in, out, interactive) {
        std::fputs(input, in);
        std::rewind(in);
    }
    ~Console() {
        std::fclose(in);
        std::fclose(out);
    }
    std::string written() {
        std::rewind(out);
        std::string s;
        for (int c; (c = std::fgetc(out)) != EOF;)
            s += char(c);
        return s;
    }
    std::FILE* in;
    std::FILE* out;
    ConsoleUserInterface ui;
};

TEST(ConsoleUserInterfaceTest, AnswersQuestions) {
    const struct {
        const char* input;
        bool interactive;
        Buttons buttons;
        Answer expected;
        const char* note;
    } cases[] = {
        {"y\n", false, Buttons::YesNoCancel, Answer::No, "no terminal: answered no"},
        {"", false, Buttons::OkCancel, Answer::Cancel, "no terminal: answered cancel"},
        {"yes\n", true, Buttons::YesNoCancel, Answer::Yes, "Answer yes/no/cancel"},
        {"maybe\nC\n", true, Buttons::YesNoCancel, Answer::Cancel, "Answer yes/no/cancel"},
        {"", true, Buttons::YesNo, Answer::No, "end of input: answered no"},
        {"", true, Buttons::Ok, Answer::Ok, "[Title]"},
    };
    for (const auto& c : cases) {
        Console console(c.input, c.interactive);
        EXPECT_EQ(console.ui.messageBox(QStringLiteral("Question?"), QStringLiteral("Title"), c.buttons,
                                        Icon::Question),
                  c.expected)
            << c.input;
        EXPECT_NE(console.written().find(c.note), std::string::npos) << console.written();
    }
}

TEST(ConsoleUserInterfaceTest, RecordsWindowRequestsAndUsesTheApplicationTitle) {
    Console console("", false);
    console.ui.setFixedAnswer(Answer::Yes);
    EXPECT_EQ(console.ui.messageBox(QStringLiteral("Q"), QString(), Buttons::YesNo, Icon::None), Answer::Yes);
    EXPECT_NE(console.written().find("[Quorvex 3 Scripting Edition]"), std::string::npos);
    EXPECT_FALSE(console.ui.endRequested());
    console.ui.showCommandLineScreen(QStringLiteral("/fx.Blur"));
    console.ui.endProgram();
    EXPECT_TRUE(console.ui.mainWindowRequested());
    EXPECT_TRUE(console.ui.endRequested());
    EXPECT_EQ(console.ui.commandLineScreenText(), QStringLiteral("/fx.Blur"));
    EXPECT_EQ(console.ui.inputBox(QStringLiteral("Name?"), QString(), QStringLiteral("x")), std::nullopt);
}

TEST(ConsoleUserInterfaceTest, MessagesKeepTheirLinesButNoControlCharacters) {
    Console console("", false);
    console.ui.messageBox(QStringLiteral("\\p\\a\x1b[31m.jpg: bad\r\nnext line\tend"),
                          QStringLiteral("Oops\a"), Buttons::Ok, Icon::None);
    EXPECT_EQ(console.written(), "[Oops\\x07]\n\\p\\a\\e[31m.jpg: bad\nnext line\tend\n");
}

} // namespace
