// How the engine talks to the user in the middle of an operation: a yes/no
// question (answered "Да" or anything else) and an information message.
// The window implements it with its panels; tests and the CLI script answers.
#pragma once

#include <QString>
#include <QStringList>

namespace raspedit {

class Prompt
{
public:
    virtual ~Prompt() = default;
    // Asks a question; only the answer "Да" means yes.
    virtual QString Dial(const QString &question) = 0;
    // The kinds of message. A failure the user should notice (a file that could
    // not be read or written, a damaged file, an unreachable server) is Error:
    // it looks like the fatal one ("Какая жаль" and the error icon) but only
    // closes. Info closes with one of the words of praise.
    enum Kind { Info = 0, Fatal = 1, Error = 2 };
    // Shows a message of the given kind; Fatal ends the program when closed.
    virtual void Rct_SoobPokaz(const QString &text, int kind = Info) = 0;

    static bool yes(const QString &answer) { return answer == QStringLiteral("Да"); }
};

// Answers every question the same way and records everything said.
class ScriptedPrompt : public Prompt
{
public:
    explicit ScriptedPrompt(QString answer = QStringLiteral("Да")) : m_answer(std::move(answer)) {}
    QString Dial(const QString &question) override
    {
        questions.append(question);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return m_answer;
    }
    void Rct_SoobPokaz(const QString &text, int kind = Info) override
    {
        messages.append(text);
        kinds.append(kind);
        lastKind = kind;
    }

    QStringList answers;   // consumed first, one per question
    QStringList questions; // every question asked
    QStringList messages;  // every message shown
    QList<int> kinds;      // the kind of each message, in the same order
    int lastKind = 0;

private:
    QString m_answer;
};

} // namespace raspedit
