// Staff accounts of the school server: login, name, post and a salted
// PBKDF2-SHA256 hash of the password (QPasswordDigestor), kept in one JSON
// file written atomically. Passwords are never stored in clear.
#pragma once

#include "loginguard.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace raspedit {

struct Account
{
    QString login;
    QString name; // shown as the author of notes
    QString post;
    QByteArray salt;
    int iterations = 0;
    QByteArray hash;
};

class Accounts
{
public:
    // PBKDF2 iterations of a new hash. Each account keeps the count it was
    // hashed with, so an account hashed with fewer keeps working and is
    // hashed again with this count at its next successful check.
    static constexpr int kIterations = 600000;

    explicit Accounts(QString file);

    // Reads the file (a missing file is an empty list). False with error().
    bool load();
    // Adds or replaces the account and writes the file. False with error(),
    // also for a login or password refused below.
    bool setUser(const QString &login, const QString &password, const QString &name, const QString &post);
    // The account when login and password match, else nullptr. Re-reads the
    // file when it has changed on disk; a successful check is remembered for
    // this process so that repeated messages do not each pay for PBKDF2.
    // An unknown login takes as long as a known one with a wrong password.
    const Account *verify(const QString &login, const QString &password);
    const Account *find(const QString &login) const;

    // verify() in three steps, so the derivation can run on another thread:
    // beginCheck (this thread) answers at once from the remembered checks
    // (true, result set) or fills a Check; runCheck is pure and thread-safe;
    // finishCheck (this thread) takes its outcome, re-hashing when due. The
    // result is nullptr also when the account changed in between.
    struct Check
    {
        QString login, password;
        QByteArray salt, hash;
        int iterations = 0;
        int newIterations = 0;
        bool known = false;
        // outcome
        bool match = false;
        QByteArray newSalt, newHash;
    };
    bool beginCheck(const QString &login, const QString &password, Check &c, const Account *&result);
    static void runCheck(Check &c);
    const Account *finishCheck(const Check &c);
    int size() const { return int(m_list.size()); }
    // The wrong-password accounting of the server checking these accounts.
    LoginGuard &guard() { return m_guard; }
    // The iterations of hashes made from now on (tests use fewer).
    void setHashIterations(int n) { m_newIterations = n; }
    int hashIterations() const { return m_newIterations; }
    QString error() const { return m_error; }

    // A login the protocol can carry: 1..64 characters, no blanks, control
    // characters or the separators ";", "$", "|", ":".
    static bool validLogin(const QString &login);
    // 1..256 characters, no control characters and neither "$" nor ";" (the
    // dispatcher's replies carry the password in "$"-separated fields).
    static bool validPassword(const QString &password);
    // Why a login or password cannot be used, in Russian and naming the
    // character at fault; empty when it can.
    static QString loginRefusal(const QString &login);
    static QString passwordRefusal(const QString &password);

private:
    void reloadIfChanged();
    QByteArray quickKey(const QString &password) const;
    bool save();
    const Account *store(const Check &c);

    QString m_file;
    QList<Account> m_list;
    QDateTime m_mtime;
    qint64 m_size = -1;
    QString m_error;
    int m_newIterations = kIterations;
    QByteArray m_processKey;
    QByteArray m_dummySalt, m_dummyHash; // checked against for unknown logins
    LoginGuard m_guard;
    QHash<QString, QByteArray> m_verified; // login -> keyed hash of the last good password
};

} // namespace raspedit
