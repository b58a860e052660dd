/*
 * Opens a working folder for the program. chooseStartFolder turns the command-line arguments into
 * an absolute folder path or an error text. Session holds the state and database for that folder.
 * Calls go in a fixed order: construction, then prepare (folder setup, database open, schema
 * check), then load. Each step stores its failure text in m_error and returns false.
 */
#include "session.h"

#include "loading.h"

#include <QDir>
#include <QFileInfo>

namespace raspedit {

QString zapretSimvMessage()
{
    return QStringLiteral("Можно использовать лишь:\rбуквы русского и латинского алфавита\rцифры\r"
                          "знаки пробел / \\ - . ( )");
}

StartFolder chooseStartFolder(const QStringList &args, const QString &current, const QString &lastOpened,
                              const QString &userData)
{
    StartFolder r;
    QString folder = current;
    // Arguments are read left to right, so a later --base or --menu overrides an earlier one:
    // "--menu --base D" opens D.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--base") && i + 1 < args.size()) {
            folder = args[++i];
        } else if (a == QLatin1String("--menu")) {
            const bool lastUsable = !lastOpened.isEmpty() && QFileInfo::exists(databasePath(lastOpened));
            folder = lastUsable ? lastOpened : userData;
        } else {
            // Any unknown argument, including a --base with nothing after it, stops the scan and
            // leaves the folder empty.
            r.error = QStringLiteral("Неизвестный параметр: %1").arg(a);
            return r;
        }
    }
    r.folder = QDir(folder).absolutePath();
    return r;
}

Session::Session(const QString &adr)
{
    m_state.adr = QDir(adr).absolutePath();
    m_state.soob_zapret_simv = zapretSimvMessage();
    m_db = std::make_unique<Database>(databasePath(m_state.adr));
}

bool Session::prepare()
{
    m_setup = prepareWorkingFolder(m_state.adr);
    if (!m_setup.ok) {
        m_error = m_setup.error;
        return false;
    }
    if (!m_db->open()) {
        m_error = m_db->lastError();
        return false;
    }
    // A newer program's file is refused before anything writes to it.
    return checkSchemaVersion(*m_db, &m_error);
}

bool Session::load()
{
    if (!loadAll(m_state, *m_db)) {
        m_error = m_db->lastError();
        return false;
    }
    return true;
}

} // namespace raspedit
