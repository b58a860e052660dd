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
    // Shows a message; kind 0 information, kind 1 fatal (the program ends).
    virtual void Rct_SoobPokaz(const QString &text, int kind = 0) = 0;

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
    void Rct_SoobPokaz(const QString &text, int kind = 0) override
    {
        messages.append(text);
        lastKind = kind;
    }

    QStringList answers;   // consumed first, one per question
    QStringList questions; // every question asked
    QStringList messages;  // every message shown
    int lastKind = 0;

private:
    QString m_answer;
};

} // namespace raspedit
