// Console user interface: messages on stderr, questions answered on a terminal or with "No".
#include "support/consoleuserinterface.h"

#include "support/paths.h"

#include <unistd.h>

namespace qv::support {

namespace {

struct Choice {
    Answer answer;
    const char* word;
};

QList<Choice> choicesOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return {{Answer::Ok, "ok"}};
    case Buttons::OkCancel: return {{Answer::Ok, "ok"}, {Answer::Cancel, "cancel"}};
    case Buttons::AbortRetryIgnore:
        return {{Answer::Abort, "abort"}, {Answer::Retry, "retry"}, {Answer::Ignore, "ignore"}};
    case Buttons::YesNoCancel: return {{Answer::Yes, "yes"}, {Answer::No, "no"}, {Answer::Cancel, "cancel"}};
    case Buttons::YesNo: return {{Answer::Yes, "yes"}, {Answer::No, "no"}};
    case Buttons::RetryCancel: return {{Answer::Retry, "retry"}, {Answer::Cancel, "cancel"}};
    }
    return {{Answer::Ok, "ok"}};
}

// The answer taken without a terminal: "No" where offered, else "Cancel", else the only button.
Answer unattendedAnswer(const QList<Choice>& choices) {
    for (Answer preferred : {Answer::No, Answer::Cancel, Answer::Ignore})
        for (const Choice& c : choices)
            if (c.answer == preferred) return preferred;
    return choices.front().answer;
}

const char* wordOf(const QList<Choice>& choices, Answer answer) {
    for (const Choice& c : choices)
        if (c.answer == answer) return c.word;
    return "?";
}

// Control characters a message may carry (a file name in an error text) reach the terminal escaped.
void print(std::FILE* out, const QString& text) {
    writeUtf8(out, terminalSafeLines(text));
}

} // namespace

void writeUtf8(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

ConsoleUserInterface::ConsoleUserInterface()
    : ConsoleUserInterface(stdin, stderr, isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {}

ConsoleUserInterface::ConsoleUserInterface(std::FILE* in, std::FILE* out, bool interactive)
    : m_in(in), m_out(out), m_interactive(interactive) {}

std::optional<QString> ConsoleUserInterface::readLine() {
    QByteArray line;
    int c;
    while ((c = std::fgetc(m_in)) != EOF && c != '\n')
        line.append(char(c));
    if (c == EOF && line.isEmpty()) return std::nullopt;
    return QString::fromUtf8(line).trimmed();
}

Answer ConsoleUserInterface::messageBox(const QString& text, const QString& title, Buttons buttons, Icon) {
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;
    print(m_out, QStringLiteral("[%1]\n%2\n").arg(shownTitle, text));
    const QList<Choice> choices = choicesOf(buttons);
    if (choices.size() == 1) return choices.front().answer;

    if (m_fixedAnswer) {
        print(m_out, QStringLiteral("(answered %1)\n").arg(QLatin1String(wordOf(choices, *m_fixedAnswer))));
        return *m_fixedAnswer;
    }
    if (!m_interactive) {
        const Answer answer = unattendedAnswer(choices);
        print(m_out,
              QStringLiteral("(no terminal: answered %1)\n").arg(QLatin1String(wordOf(choices, answer))));
        return answer;
    }
    QStringList words;
    for (const Choice& c : choices)
        words << QLatin1String(c.word);
    for (;;) {
        print(m_out, QStringLiteral("Answer %1: ").arg(words.join(QLatin1Char('/'))));
        const std::optional<QString> line = readLine();
        if (!line) {
            const Answer answer = unattendedAnswer(choices);
            print(m_out, QStringLiteral("\n(end of input: answered %1)\n")
                             .arg(QLatin1String(wordOf(choices, answer))));
            return answer;
        }
        for (const Choice& c : choices) {
            const QString word = QLatin1String(c.word);
            if (!line->isEmpty() && word.startsWith(line->toLower())) return c.answer;
        }
    }
}

QStringList ConsoleUserInterface::openFileDialog(const QString&, const QString&, const QString&, DialogFlags,
                                                 int) {
    print(m_out, QStringLiteral("(no file dialog without a display)\n"));
    return {};
}

QString ConsoleUserInterface::saveFileDialog(const QString&, const QString&, const QString&, DialogFlags) {
    print(m_out, QStringLiteral("(no file dialog without a display)\n"));
    return {};
}

QString ConsoleUserInterface::browseForFolder(const QString&, const QString&, bool, bool, bool) {
    print(m_out, QStringLiteral("(no folder dialog without a display)\n"));
    return {};
}

std::optional<QString> ConsoleUserInterface::inputBox(const QString& prompt, const QString& title,
                                                      const QString& defaultText) {
    print(m_out, QStringLiteral("[%1]\n%2\n").arg(title.isEmpty() ? applicationTitle() : title, prompt));
    if (!m_interactive) {
        print(m_out, QStringLiteral("(no terminal: cancelled)\n"));
        return std::nullopt;
    }
    print(m_out, QStringLiteral("[%1]: ").arg(defaultText));
    std::optional<QString> line = readLine();
    if (line && line->isEmpty()) return defaultText;
    return line;
}

} // namespace qv::support
