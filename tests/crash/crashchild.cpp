// A child for the crash tests: operations the command-line program has no
// command for, run on a working folder the same way the window runs them.
//   crashchild BASE grid-save   every lesson of the weekly grid replaced, then the grid save
#include "analysis/grid.h"
#include "core/pausepoint.h"
#include "refdata/session.h"

#include <QCoreApplication>
#include <cstdio>

using namespace raspedit;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 || args[1] != u"grid-save"_qs) {
        std::fputs("crashchild BASE grid-save\n", stderr);
        return 2;
    }
    Session session(args[0]);
    if (!session.prepare() || !session.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(session.error()));
        return 1;
    }
    armPausePoints();
    ProgramState &st = session.state();
    st.klassvis = st.classCount();
    normalizeSetka(st);
    for (int d = 1; d <= kWeekdays; ++d)
        for (int k = 1; k <= st.max_ur; ++k)
            for (int l = 1; l <= st.classCount(); ++l)
                st.Setka[d].SetkaMasUr[k][l] = u"Пение"_qs;
    QString error;
    if (!writeSetka(st, session.db(), true, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
