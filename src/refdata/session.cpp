#include "session.h"

#include "loading.h"

#include <QDir>

namespace raspedit {

QString zapretSimvMessage()
{
    return QStringLiteral("Можно использовать лишь:\rбуквы русского и латинского алфавита\rцифры\r"
                          "знаки пробел / \\ - . ( )");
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
    return true;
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
