// A working folder opened for work: its state, its database, and the data
// steps of start-up (folders, database from the template, reference loading).
// The window and raspedit-cli both start through here.
#pragma once

#include "core/state.h"
#include "database.h"
#include "schema.h"

#include <memory>

namespace raspedit {

class Session
{
public:
    explicit Session(const QString &adr);

    // adr, the forbidden-character message, folders, data.bcs (from data.000
    // or the built-in layout), and an opened connection.
    bool prepare();
    // Settings and reference tables in start-up order (zapret = 1 around the settings).
    bool load();

    ProgramState &state() { return m_state; }
    Database &db() { return *m_db; }
    const FolderSetup &setup() const { return m_setup; }
    QString error() const { return m_error; }

private:
    ProgramState m_state;
    std::unique_ptr<Database> m_db;
    FolderSetup m_setup;
    QString m_error;
};

// The message shown when a name holds a forbidden character.
QString zapretSimvMessage();

} // namespace raspedit
