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

// The working folder the window opens, from its arguments:
//   --base DIR   that folder;
//   --menu       started from the desktop menu, which has no meaningful
//                current folder: the folder opened last when it still holds
//                a database, else the per-user data folder (userData);
//   nothing      the current folder, as always.
// Unknown arguments give an error message and an empty folder.
struct StartFolder
{
    QString folder;
    QString error;
};
StartFolder chooseStartFolder(const QStringList &args, const QString &current, const QString &lastOpened,
                              const QString &userData);

// The message shown when a name holds a forbidden character.
QString zapretSimvMessage();

} // namespace raspedit
