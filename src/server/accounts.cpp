// Accounts file and password checks.
#include "accounts.h"

#include "foldersync.h"
#include "refdata/settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef RASPEDIT_HAVE_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace raspedit {

namespace {

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    // Yields a 32-byte PBKDF2-HMAC-SHA256 key. Qt's routine is used when OpenSSL is absent or its
    // call does not return 1.
    const QByteArray pw = password.toUtf8();
#ifdef RASPEDIT_HAVE_LIBCRYPTO
    // OpenSSL's PBKDF2 is about five times faster than Qt's for the same
    // result, which matters at hundreds of thousands of iterations.
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) == 1)
        return out;
#endif
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pw, salt, iterations, 32);
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    // Fills n / 4 words of 32 bits; the sizes used here, 16 and 32, are whole multiples of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

// Constant-time comparison of two hashes.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // The loop has no early exit, so its time depends only on the length.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// The process key keys the cache of verified passwords. The dummy salt and hash stand in for
// unknown logins, and all three are new on each start.
Accounts::Accounts(QString file)
    : m_file(std::move(file)), m_processKey(randomBytes(32)), m_dummySalt(randomBytes(16)), m_dummyHash(randomBytes(32))
{
}

bool Accounts::validLogin(const QString &login)
{
    return loginRefusal(login).isEmpty();
}

bool Accounts::validPassword(const QString &password)
{
    return passwordRefusal(password).isEmpty();
}

QString Accounts::loginRefusal(const QString &login)
{
    // Checks run in order: length, then the shared credential rule (false marks a login), then
    // each character. "ab|c" is refused for «|».
    if (login.isEmpty() || login.size() > 64)
        return QStringLiteral("Логин должен быть длиной от 1 до 64 знаков");
    if (const QString r = credentialRefusal(login, false); !r.isEmpty())
        return r;
    for (QChar c : login) {
        if (c.isSpace())
            return QStringLiteral("Логин не может содержать пробелы");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("Логин не может содержать управляющий знак U+%1")
                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        if (c == u'|' || c == u':')
            return QStringLiteral("Логин не может содержать знак «%1»").arg(c);
    }
    return {};
}

QString Accounts::passwordRefusal(const QString &password)
{
    // Passwords may contain spaces, "|" and ":"; only control characters are refused.
    if (password.isEmpty() || password.size() > 256)
        return QStringLiteral("Пароль должен быть длиной от 1 до 256 знаков");
    if (const QString r = credentialRefusal(password, true); !r.isEmpty())
        return r;
    for (QChar c : password)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("Пароль не может содержать управляющий знак U+%1")
                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    return {};
}

bool Accounts::load()
{
    m_list.clear();
    // Every load drops the cached verifications, so a changed file forces full checks again.
    m_verified.clear();
    const QFileInfo fi(m_file);
    // Time and size are recorded before reading, for reloadIfChanged to compare; a missing file
    // records size -1 and loads as an empty list.
    m_mtime = fi.lastModified();
    m_size = fi.exists() ? fi.size() : -1;
    if (!fi.exists())
        return true;
    QFile f(m_file);
    // Files larger than 4 MiB are refused like unreadable ones.
    if (fi.size() > 4 * 1024 * 1024 || !f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Не удалось прочитать %1").arg(m_file);
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        m_error = QStringLiteral("Файл учётных записей повреждён: %1").arg(m_file);
        return false;
    }
    for (const QJsonValue &v : doc.object().value(QLatin1String("users")).toArray()) {
        const QJsonObject o = v.toObject();
        Account a;
        a.login = o.value(QLatin1String("login")).toString();
        a.name = o.value(QLatin1String("name")).toString();
        a.post = o.value(QLatin1String("post")).toString();
        a.salt = QByteArray::fromBase64(o.value(QLatin1String("salt")).toString().toLatin1());
        a.iterations = o.value(QLatin1String("iterations")).toInt();
        a.hash = QByteArray::fromBase64(o.value(QLatin1String("hash")).toString().toLatin1());
        // An entry is dropped when its login is invalid, its iterations are outside 1..10,000,000
        // or its hash is empty.
        if (validLogin(a.login) && a.iterations > 0 && a.iterations <= 10'000'000 && !a.hash.isEmpty())
            m_list.append(a);
    }
    return true;
}

bool Accounts::setUser(const QString &login, const QString &password, const QString &name, const QString &post)
{
    m_error = loginRefusal(login);
    if (m_error.isEmpty())
        m_error = passwordRefusal(password);
    if (!m_error.isEmpty())
        return false;
    // The file is reloaded first, so accounts changed elsewhere since the last load are kept.
    if (!load())
        return false;
    Account a;
    a.login = login;
    a.name = name.isEmpty() ? login : name;
    a.post = post;
    a.salt = randomBytes(16);
    a.iterations = m_newIterations;
    a.hash = derive(password, a.salt, a.iterations);
    bool replaced = false;
    // Every entry with this login is replaced; no loop exit.
    for (Account &x : m_list)
        if (x.login == login) {
            x = a;
            replaced = true;
        }
    if (!replaced)
        m_list.append(a);
    return save();
}

bool Accounts::save()
{
    QJsonArray users;
    for (const Account &x : std::as_const(m_list))
        users.append(QJsonObject{{QLatin1String("login"), x.login},
                                 {QLatin1String("name"), x.name},
                                 {QLatin1String("post"), x.post},
                                 {QLatin1String("salt"), QString::fromLatin1(x.salt.toBase64())},
                                 {QLatin1String("iterations"), x.iterations},
                                 {QLatin1String("hash"), QString::fromLatin1(x.hash.toBase64())}});
    QSaveFile f(m_file);
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves the old file intact.
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Не удалось записать %1").arg(m_file);
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(QJsonObject{{QLatin1String("users"), users}}).toJson());
    if (!f.commit() || !syncFolderOf(m_file)) {
        m_error = QStringLiteral("Не удалось записать %1").arg(m_file);
        return false;
    }
    // Reloading after writing refreshes the recorded time and size, so this write does not count
    // as an outside change.
    return load();
}

void Accounts::reloadIfChanged()
{
    const QFileInfo fi(m_file);
    const qint64 size = fi.exists() ? fi.size() : -1;
    if (size != m_size || fi.lastModified() != m_mtime)
        load();
}

const Account *Accounts::find(const QString &login) const
{
    for (const Account &a : m_list)
        if (a.login == login)
            return &a;
    return nullptr;
}

QByteArray Accounts::quickKey(const QString &password) const
{
    // An HMAC with the per-process key; a match in m_verified lets a repeated correct password
    // skip the slow derivation.
    return QMessageAuthenticationCode::hash(password.toUtf8(), m_processKey, QCryptographicHash::Sha256);
}

bool Accounts::beginCheck(const QString &login, const QString &password, Check &c, const Account *&result)
{
    reloadIfChanged();
    result = nullptr;
    const Account *a = find(login);
    // True means answered: an empty password is answered with a null account without any
    // derivation.
    if (password.isEmpty())
        return true;
    if (a) {
        const auto it = m_verified.constFind(login);
        if (it != m_verified.constEnd() && sameBytes(*it, quickKey(password))) {
            result = a;
            return true;
        }
    }
    // False leaves a filled Check; the caller must call runCheck and then finishCheck.
    c = Check();
    c.login = login;
    c.password = password;
    c.known = a != nullptr;
    // An unknown login costs the same derivation as a known one, so the
    // time of the answer does not tell which logins exist.
    c.salt = a ? a->salt : m_dummySalt;
    c.hash = a ? a->hash : m_dummyHash;
    c.iterations = a ? a->iterations : m_newIterations;
    c.newIterations = m_newIterations;
    return false;
}

void Accounts::runCheck(Check &c)
{
    // runCheck uses only the Check and no member. The derivation runs before `known` is tested, so
    // unknown logins cost the same.
    c.match = sameBytes(derive(c.password, c.salt, c.iterations), c.hash) && c.known;
    // An account stored with 100,000 iterations, when 600,000 is current, gets a new salt and hash
    // derived at 600,000.
    if (c.match && c.iterations < c.newIterations) {
        c.newSalt = randomBytes(16);
        c.newHash = derive(c.password, c.newSalt, c.newIterations);
    }
}

const Account *Accounts::finishCheck(const Check &c)
{
    reloadIfChanged();
    const Account *a = find(c.login);
    // The file is reread. If the account's salt or hash changed while the derivation ran, the
    // check fails and nothing is cached.
    if (!c.match || !a || a->salt != c.salt || a->hash != c.hash)
        return nullptr;
    if (!c.newHash.isEmpty())
        a = store(c);
    // store returns null if the account vanished meanwhile; only a found account is cached.
    if (a)
        m_verified.insert(c.login, quickKey(c.password));
    return a;
}

const Account *Accounts::verify(const QString &login, const QString &password)
{
    Check c;
    const Account *a = nullptr;
    if (beginCheck(login, password, c, a))
        return a;
    runCheck(c);
    return finishCheck(c);
}

const Account *Accounts::store(const Check &c)
{
    // Merged into the file as it is now, unless the account was changed there
    // meanwhile (then the newer password stands).
    if (load())
        for (Account &x : m_list)
            if (x.login == c.login && x.salt == c.salt && x.hash == c.hash) {
                x.salt = c.newSalt;
                x.hash = c.newHash;
                x.iterations = c.newIterations;
                save(); // on failure the old hash keeps working; tried again next time
                break;
            }
    // Returns the account as now listed, upgraded or not.
    return find(c.login);
}

} // namespace raspedit
